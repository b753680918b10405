/*
 * Reads ZIP archives held in memory through libzip and unpacks them into a folder. Listing and
 * extraction both open the archive and pass its names through names_inside, which refuses the
 * whole archive for one bad name, so extraction writes nothing before every name has been checked.
 * The list keeps the archive's order without gaps, because extraction uses a name's position as
 * its entry index.
 */
#include "updater/zip_package.hpp"

#include <zip.h>

#include <array>
#include <fstream>
#include <memory>

#include "core/utf8_path.hpp"

namespace tavrin::updater {
namespace {

// Discarding closes the archive without trying to write changes back.
struct archive_closer {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct entry_closer {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using archive_ptr = std::unique_ptr<zip_t, archive_closer>;
using entry_ptr = std::unique_ptr<zip_file_t, entry_closer>;

// The 0 passed with the buffer leaves its ownership with the caller: libzip reads the bytes in
// place, so they must outlive the returned archive.
result<archive_ptr> open_archive(std::span<const std::uint8_t> bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive =
        source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    // An opened archive owns its source, but after a failed open the source is still ours to free.
    // The reason is copied first because zip_error_fini releases its text.
    if (!archive) {
        std::string reason = zip_error_strerror(&error);
        if (source) zip_source_free(source);
        zip_error_fini(&error);
        return fail("the update archive cannot be read: " + reason);
    }
    zip_error_fini(&error);
    return archive_ptr(archive);
}

result<void> copy_entry(zip_t* archive, zip_uint64_t index, const std::filesystem::path& to) {
    entry_ptr entry(zip_fopen_index(archive, index, 0));
    if (!entry)
        return fail(std::string("the update archive cannot be read: ") + zip_strerror(archive));
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    std::array<char, 64 * 1024> buffer{};
    // zip_fread gives the bytes read, 0 at the end of the entry and a negative number on failure.
    for (zip_int64_t n; (n = zip_fread(entry.get(), buffer.data(), buffer.size())) != 0;) {
        if (n < 0)
            return fail(std::string("the update archive cannot be read: ") +
                        zip_file_strerror(entry.get()));
        out.write(buffer.data(), n);
    }
    // Closing flushes the last buffered bytes, so the check comes after it to catch a full disk
    // there too.
    out.close();
    if (!out) return fail("cannot write " + utf8_path(to));
    return {};
}

}  // namespace

// The accepted signatures are a first entry, the end record of an empty archive and the marker of
// a split one.
bool is_zip(std::span<const std::uint8_t> b) {
    return b.size() >= 4 && b[0] == 'P' && b[1] == 'K' &&
           ((b[2] == 3 && b[3] == 4) || (b[2] == 5 && b[3] == 6) || (b[2] == 7 && b[3] == 8));
}

// Judges the text of the name alone, without touching the disk. "bin/setup.exe" passes; "/x",
// "../x" and "C:x" do not, nor does "a/../b", although it would end up inside. Backslashes are
// refused because Windows takes them as separators.
bool entry_stays_inside(std::string_view name) {
    if (name.empty() || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return false;
    const std::filesystem::path path{std::string(name)};
    if (path.is_absolute() || path.has_root_name() || path.has_root_directory()) return false;
    for (const auto& part : path)
        if (part == "..") return false;
    // "C:" parts only mean something on Windows, where they name another drive.
    return name.find(':') == std::string_view::npos;
}

namespace {

result<std::vector<std::string>> names_inside(zip_t* archive) {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    std::vector<std::string> names;
    for (zip_int64_t i = 0; i < count; ++i) {
        // The raw flag returns the name as stored, without character set conversion.
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (!name || !entry_stays_inside(name))
            return fail(std::string("the update archive holds an entry outside its folder: ") +
                        (name ? name : "?"));
        names.emplace_back(name);
    }
    return names;
}

}  // namespace

result<std::vector<std::string>> entry_names(std::span<const std::uint8_t> bytes) {
    auto archive = open_archive(bytes);
    if (!archive) return archive.take_error();
    return names_inside(archive->get());
}

result<std::vector<std::filesystem::path>> extract_zip(std::span<const std::uint8_t> bytes,
                                                       const std::filesystem::path& folder) {
    auto archive = open_archive(bytes);
    if (!archive) return archive.take_error();
    auto names = names_inside(archive->get());
    if (!names) return names.take_error();
    std::vector<std::filesystem::path> files;
    for (std::size_t i = 0; i < names->size(); ++i) {
        const std::string& name = (*names)[i];
        const auto target = folder / path_from_utf8(name);
        std::error_code ec;
        // An archive may list a file without listing its folders, so parents are created as
        // needed; folders that already exist are no error. A name ending in a slash is itself a
        // folder and has no content to copy.
        std::filesystem::create_directories(name.ends_with('/') ? target : target.parent_path(),
                                            ec);
        if (ec) return fail("cannot create " + utf8_path(target) + ": " + ec.message());
        if (name.ends_with('/')) continue;
        if (auto copied = copy_entry(archive->get(), i, target); !copied)
            return copied.take_error();
        files.push_back(target);
    }
    return files;
}

}  // namespace tavrin::updater
