// Replays saved fuzz inputs without libFuzzer: every file named on the command line, or found in a named
// folder, goes once through the target's entry point. ctest runs it over the corpus and the damaged-input
// fixtures, so an input that once broke a reader keeps being tried under the sanitizers.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

namespace {

namespace fs = std::filesystem;

// The files under Path (itself when it is a file), sorted so that every run goes in the same order.
bool CollectInputs(const fs::path& Path, std::vector<fs::path>& Inputs)
{
    std::error_code Ec;
    if (fs::is_regular_file(Path, Ec)) {
        Inputs.push_back(Path);
        return true;
    }
    if (!fs::is_directory(Path, Ec)) {
        std::fprintf(stderr, "replay: %s is neither a file nor a folder\n", Path.c_str());
        return false;
    }
    std::vector<fs::path> Found;
    for (const fs::directory_entry& E : fs::recursive_directory_iterator(Path, Ec))
        if (E.is_regular_file())
            Found.push_back(E.path());
    if (Ec) {
        std::fprintf(stderr, "replay: cannot list %s: %s\n", Path.c_str(), Ec.message().c_str());
        return false;
    }
    std::sort(Found.begin(), Found.end());
    Inputs.insert(Inputs.end(), Found.begin(), Found.end());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "Usage: %s FILE-OR-FOLDER...\n", argv[0]);
        return 2;
    }
    std::vector<fs::path> Inputs;
    for (int I = 1; I < argc; ++I)
        if (!CollectInputs(argv[I], Inputs))
            return 2;
    // An empty corpus would pass without trying anything.
    if (Inputs.empty()) {
        std::fprintf(stderr, "replay: no inputs found\n");
        return 2;
    }
    for (const fs::path& P : Inputs) {
        std::ifstream In(P, std::ios::binary);
        const std::vector<char> Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
        if (!In.good() && !In.eof()) {
            std::fprintf(stderr, "replay: cannot read %s\n", P.c_str());
            return 2;
        }
        // Named first, so that the last name printed before a sanitizer report is the input that failed.
        std::fprintf(stderr, "replay: %s (%zu bytes)\n", P.c_str(), Bytes.size());
        static const uint8_t NoBytes = 0; // the entry point never sees a null pointer, as under libFuzzer
        LLVMFuzzerTestOneInput(Bytes.empty() ? &NoBytes : reinterpret_cast<const uint8_t*>(Bytes.data()),
                               Bytes.size());
    }
    std::printf("replayed %zu inputs\n", Inputs.size());
    return 0;
}
