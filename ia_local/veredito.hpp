#pragma once
// Whether a local model fits this computer and how fast it will run: pure
// arithmetic over what is known of the model and the computer profile.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zerezi {

struct PerfilDoComputador;

struct EspecificacaoDoModelo {
  std::int64_t tamanho = 0; // file bytes
  std::optional<double> parametrosB;
  std::optional<std::int64_t> camadas;
  std::optional<std::int64_t> kvPorToken;
  std::string nome; // where the quantisation is looked up
  std::optional<std::int64_t> contextoMaximo;

  double parametrosEstimados() const;
  std::int64_t camadasEstimadas() const;
  std::int64_t kvPorTokenEstimado() const;
  // The longest table name the name contains ("BF16" over "F16").
  static std::optional<std::string> quantizacaoDoNome(std::string_view nome);
};

// Better first.
enum class Selo { liso, lento, naoCabe };

struct Veredito {
  using Selo = zerezi::Selo;
  Selo selo = Selo::liso;
  int camadasNaGpu = 0; // 999: all
  std::int64_t camadas = 0;
  std::int64_t bytesNecessarios = 0;
  std::int64_t bytesDoKv = 0;
  std::int64_t orcamentoGpu = 0;
  std::string explicacao;
  std::string sugestao; // may be empty
  std::string resumo;

  // "Roda liso", "Roda lento" or "Não cabe", translated.
  std::string rotulo() const;
};

Veredito avaliarCabimento(const EspecificacaoDoModelo& modelo, const PerfilDoComputador& computador, std::int64_t contexto,
                          bool sugerir = true);

std::int64_t reservaDoSistema(std::int64_t ramTotal);
std::int64_t orcamentoMetal(std::int64_t ramTotal);
// GiB with one decimal below 10, none from 10 up.
std::string gb(std::int64_t bytes);
std::string nomeCurtoDaPlaca(std::string_view nome);
// The profile with the running engine's own memory given back.
PerfilDoComputador liberarBuffersDoMotor(const PerfilDoComputador& perfil, std::int64_t gpu, std::int64_t ram);
int threadsDoMotor(int nucleosFisicos);

} // namespace zerezi
