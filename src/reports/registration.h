#pragma once
// Start-up registration of every class a stored definition may name.

namespace folio {

// Registers the stored classes of every library with the class registry; runs once, later calls do
// nothing. The program and the tool call it before reading definitions. Each library with stored classes
// provides its own Register<Library>Classes() and adds the call to this function's list.
void RegisterFolioClasses();

} // namespace folio
