#pragma once
// What a model file's header tells about the model: its layer count, the
// context it was trained for and what each token of context costs in KV
// cache. Only the header is read, never the tensors.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi {

// An element of a small kept array: only integer and boolean arrays are kept.
using ElementoGguf = std::variant<std::int64_t, bool>;

// A decoded header value; monostate stands for an array that was skipped.
using ValorGguf =
    std::variant<std::monostate, std::int64_t, double, bool, std::string, std::vector<ElementoGguf>>;

// The decoded key/value pairs of a header, by key.
using ChavesGguf = std::map<std::string, ValorGguf>;

struct CabecalhoGguf {
  std::optional<std::int64_t> camadas;
  std::optional<std::int64_t> contextoMaximo;
  std::optional<std::int64_t> kvPorToken;

  bool operator==(const CabecalhoGguf&) const = default;
};

class LeitorGguf {
public:
  // Pairs read at most, and the longest array decoded into a list.
  static constexpr std::uint64_t kMaximoDePares = 4096;
  static constexpr std::uint64_t kMaximoDeElementos = 4096;
  static constexpr std::uint64_t kMaximoDoTexto = 16u * 1024 * 1024;
  static constexpr std::size_t kPedaco = 1024 * 1024;

  // The header of the file at `caminho`, read on a worker; none when the
  // file cannot be opened, is not GGUF version 2 or later, or its header
  // cannot be read.
  static base::Tarefa<std::optional<CabecalhoGguf>> ler(std::string caminho);

  // The same, blocking, for a caller already on a worker.
  static std::optional<CabecalhoGguf> lerAgora(const std::string& caminho);
};

// KV cache bytes per token of context for `arquitetura` (the value of
// general.architecture), or none when the header does not tell it.
std::optional<std::int64_t> calcularKvPorToken(const std::string& arquitetura, const ChavesGguf& chaves);

} // namespace zerezi
