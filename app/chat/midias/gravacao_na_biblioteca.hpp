#pragma once
// Writing files into the library folders. Blocking: call on a worker.
#include <cstddef>
#include <string>
#include <string_view>

namespace zerezi::biblioteca {

// The 64 lower-case hexadecimal digits of the SHA-256 of `dados`.
std::string sha256Hex(std::string_view dados);
// Of a file's content; empty when it cannot be read.
std::string sha256DoArquivo(const std::string& caminho);

// Writes `dados` to `caminho` through a private temporary beside it, flushed
// to the device before the rename, so a reader never sees half an image and
// two writers of one name never share a temporary. Raises
// std::runtime_error on failure, leaving no temporary behind.
void gravarNoDisco(const std::string& caminho, std::string_view dados);

// The same, only when no file of that name exists yet (content-addressed
// folders: the same bytes are stored once).
void gravarSeNovo(const std::string& caminho, std::string_view dados);

} // namespace zerezi::biblioteca
