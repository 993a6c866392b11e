#pragma once
// Planning the local use: the context sizes the active model can run with,
// each with its fit, and the catalogue model, context and acceleration to
// suggest for what the person wants to do. Pure functions over values.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ia_local/veredito.hpp"

namespace zerezi {

struct ModeloParaBaixar;
struct PerfilDoComputador;
struct SugestaoLocal;
enum class IntencaoLocal;

struct OpcaoDeContexto {
  std::int64_t contexto = 0;
  Veredito veredito;
  // Only on the size the running engine uses.
  std::optional<double> tokensPorSegundo;
};

// The standard sizes up to the model's maximum, and the maximum itself
// (8192 when the model states none); ascending, never empty.
std::vector<std::int64_t> contextosDoModelo(const EspecificacaoDoModelo& especificacao);
std::vector<OpcaoDeContexto> avaliarContextos(const EspecificacaoDoModelo& especificacao,
                                              const PerfilDoComputador& perfil,
                                              std::optional<std::int64_t> contextoRodando,
                                              std::optional<double> velocidade);
// "Roda leve", "Roda lento" or "Roda pesado / pode travar", translated.
const char* rotuloDeCarga(Selo selo);
bool suportaAgenteLocal(const ModeloParaBaixar& modelo);
// None when no curated model fits for that purpose.
std::optional<SugestaoLocal> sugerirUsoLocal(const std::vector<ModeloParaBaixar>& modelos,
                                             const PerfilDoComputador& perfil, IntencaoLocal intencao,
                                             bool cudaInstalado);
// The reason shown with a suggestion, translated.
const char* porqueDe(IntencaoLocal intencao);
// The quantisation of the model's first file, or "Não informada" translated.
std::string quantizacaoDe(const SugestaoLocal& sugestao);

} // namespace zerezi
