/*
 * Decides whether a package is something this build can install. A ZIP archive is judged by its
 * entry names, anything else by its ELF header, which must match the class, byte order and
 * processor the updater was compiled for. Neither path looks at the program's code.
 */
#include <elf.h>
#include <link.h>

#include <cstring>

#include "updater/platform.hpp"
#include "updater/zip_package.hpp"

namespace tavrin::updater {
namespace {

constexpr auto program_name = "tavrin";

#if defined(__x86_64__)
constexpr int machine = EM_X86_64;
#elif defined(__aarch64__)
constexpr int machine = EM_AARCH64;
#elif defined(__i386__)
constexpr int machine = EM_386;
#elif defined(__arm__)
constexpr int machine = EM_ARM;
#else
#error "unknown processor: name its ELF machine for the update packages"
#endif

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char byte_order = ELFDATA2LSB;
#else
constexpr unsigned char byte_order = ELFDATA2MSB;
#endif

// ElfW(Ehdr) is the header of this build's own class (ELF32 or ELF64).
bool runs_here(std::span<const std::uint8_t> file) {
    ElfW(Ehdr) header;
    if (file.size() <= sizeof header) return false;
    // Copying the header out avoids reading it through a pointer that may not be aligned.
    std::memcpy(&header, file.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) ||
        header.e_ident[EI_DATA] != byte_order || header.e_ident[EI_VERSION] != EV_CURRENT)
        return false;
    // Position-independent executables have type ET_DYN, so both types must pass.
    if ((header.e_type != ET_EXEC && header.e_type != ET_DYN) || header.e_machine != machine ||
        header.e_phnum == 0 || header.e_phentsize != sizeof(ElfW(Phdr)))
        return false;
    // The program headers lie inside the file.
    const std::uint64_t end = static_cast<std::uint64_t>(header.e_phoff) +
                              std::uint64_t{header.e_phnum} * header.e_phentsize;
    // With 64-bit headers, e_phoff 64 and 13 entries of 56 bytes give end = 64 + 728 = 792: a file
    // of 792 bytes passes, one of 791 does not.
    return header.e_phoff >= sizeof header && end <= file.size();
}

bool holds_one_program(std::span<const std::uint8_t> archive) {
    const auto names = entry_names(archive);
    if (!names) return false;
    std::size_t programs = 0;
    for (const auto& name : *names) {
        const auto slash = name.rfind('/');
        // Compares the part after the last slash: "bin/tavrin" counts, "tavrin/" leaves an empty
        // name and does not. Two matches in different folders make the choice ambiguous, so the
        // archive is refused.
        if (name.substr(slash == std::string::npos ? 0 : slash + 1) == program_name) ++programs;
    }
    return programs == 1;
}

}  // namespace

result<void> check_package_kind(std::span<const std::uint8_t> package) {
    if (is_zip(package) ? holds_one_program(package) : runs_here(package)) return {};
    return fail(
        "the update package is neither a program for this machine nor a ZIP archive holding one");
}

}  // namespace tavrin::updater
