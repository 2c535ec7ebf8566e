// Rewriting one parameter file through a temporary file beside it: the one
// way the tool changes a file, with one numeric item replaced or with what a
// plan of several rows writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "charset.h"
#include "code_page.h"
#include "file_system.h"
#include "line_reader.h"
#include "line_writer.h"
#include "rewrite_options.h"
#include "rewrite_waits.h"

namespace kelvane {

// Replaces item `a_item` of line `a_line` (0 and below count as 1) of the file
// `fn` by `new_info`, encoded as `options` and the file's bytes say. The new
// content goes to a new file beside it, is flushed to disk, and after the
// pacing wait replaces the file through the durable replace. With
// `options.keep_columns` the line's other characters keep their columns (see
// fit_columns). Throws FileIoError, RefusedFileError, WideTextError,
// MissingItemError or NoRoomError; on any error the parameter file is
// unchanged. `files` does the file operations (a fake in tests).
void file_update(FileSystem& files, std::string_view fn, std::int32_t a_line, std::int32_t a_item,
                 std::u16string_view new_info, charset cset, RewriteWaits& waits,
                 const CodePage& code_page = CodePage::windows_1252(),
                 const RewriteOptions& options = {});

// Writes the new content of the parameter file `path` to `out`, reading the
// file from its start through `in`; `out` ends lines as the rewrite's
// options ask: each as it ended in the file, or every one in CR LF.
using WriteCopy = std::function<void(LineReader& in, LineWriter& out,
                                     const std::filesystem::path& path)>;

// The rewrite that file_update makes, with the new content written by
// `write_copy`: it goes to the new file, is flushed to disk, and after the
// waits replaces the file in one rename. Whatever `write_copy` throws
// leaves the parameter file unchanged.
void rewrite_file(FileSystem& files, std::string_view fn, RewriteWaits& waits, const WriteCopy& write_copy,
                  const RewriteOptions& options = {});

// The same rewrite with all that is left of `content` as the new content
// (what a restore puts back), copied as the backup is copied.
void rewrite_with_content(std::string_view fn, RewriteWaits& waits, ReadableFile& content,
                          const std::filesystem::path& content_path,
                          FileSystem& files);

}  // namespace kelvane
