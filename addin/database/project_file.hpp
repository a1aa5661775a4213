#pragma once
// The layout of a project database file (.sh): tag, format version, header
// text, a directory of 64 entries, the scalar block and the three record
// tables. Offsets are fixed: files written by one installation are opened by
// another.
//
//   position  bytes   content
//   1         3       "SH!"
//   4         4       format version (2)
//   8         272     header text (header_text.hpp)
//   280       576     directory: 64 entries of 9 bytes
//   856       500     scalars: chain-break station, chain-break length,
//                     median half-width, then zeros          (entry 0)
//   1356      96 n    Element records                        (entry 1)
//   follows   104 m   VerticalCurve records                  (entry 2)
//   follows   24 k    CrossSlopeRow records                  (entry 3)
#include <cstdint>
#include <string>
#include <string_view>

#include "database/binary.hpp"
#include "database/header_text.hpp"
#include "engine/alignment.hpp"
#include "engine/failure.hpp"

namespace vialtrak::database {

inline constexpr std::string_view kTag = "SH!";
inline constexpr int32_t kFormatVersion = 2;

// Positions counted from 1.
inline constexpr int64_t kTagPosition = 1;
inline constexpr int64_t kVersionPosition = 4;
inline constexpr int64_t kHeaderPosition = 8;
inline constexpr int64_t kDirectoryPosition = 280;
inline constexpr int32_t kDirectoryEntries = 64;
inline constexpr int32_t kScalarPosition = 856;
inline constexpr int32_t kScalarBlockBytes = 500;
inline constexpr int32_t kFirstTablePosition = kScalarPosition + kScalarBlockBytes;  // 1356

// What a file holds.
struct Project {
  int32_t version = kFormatVersion;
  RouteNames names;
  Alignment alignment;
};

// The file is not a project database, or it is damaged.
class InvalidDatabase : public Failure {
 public:
  using Failure::Failure;
};

// The file has a later format version than this program knows.
class NewerFormatVersion : public Failure {
 public:
  using Failure::Failure;
};

// The header text has fewer than two "@", so the route names are missing.
class IncompleteHeaderText : public Failure {
 public:
  using Failure::Failure;
};

// Writes a new file (version 2) into `file`, which should be empty; the
// result ends with the last cross-slope record. Throws Failure when the
// names do not fit the header or the tables do not fit the directory.
void WriteProject(binary::DatabaseFile& file, const RouteNames& names, const Alignment& alignment);
std::string ProjectBytes(const RouteNames& names, const Alignment& alignment);

// Reads and checks the whole file before anything is handed on: the tag
// (InvalidDatabase), the version (NewerFormatVersion, before anything else
// of the file is looked at), the header text (IncompleteHeaderText), the
// directory entries of the three tables (whole records that lie inside the
// file), and every real (finite). Any other damage is InvalidDatabase.
// Allocates nothing beyond what the file's bytes hold.
Project ReadProject(const binary::DatabaseFile& file);
Project ParseProject(std::string_view bytes);

}  // namespace vialtrak::database
