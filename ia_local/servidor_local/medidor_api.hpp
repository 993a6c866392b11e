#pragma once
// The request log of the local API and the meter that reads the token
// count and the speed out of a relayed answer without changing it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zerezi {

struct RegistroApiLocal {
  std::string rota; // one of the four routes, else "other"
  int status = 0;
  std::int64_t duracaoMs = 0;
  std::optional<std::int64_t> tokens;
  std::optional<double> tokensPorSegundo;
};

class MedidorApi {
public:
  static constexpr std::size_t kMaxTexto = 262144;
  void adicionar(std::string_view bytes, bool sse);
  void terminar();
  std::optional<std::int64_t> completionTokens() const { return completionTokens_; }
  std::optional<double> predictedPerSecond() const { return predictedPerSecond_; }

private:
  void medir(std::string_view texto);
  std::string texto_;
  std::string pendente_; // an unfinished UTF-8 sequence
  std::optional<std::int64_t> completionTokens_;
  std::optional<double> predictedPerSecond_;
  bool sse_ = false;
  bool estourou_ = false;
};

} // namespace zerezi
