#pragma once
// Two rewrites of a tool loop's history: old large tool results shortened
// (keeping their beginning and end) for a retry after the provider cut the
// history, and the history of the final audit after tools were shut off.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "llm/transportes/llm_transport.hpp"

namespace zerezi {

namespace compactacao {
inline constexpr std::size_t kResultadoGrande = 12288; // longer: always shortened
inline constexpr std::size_t kTamanhoCompactado = 4096;
inline constexpr std::size_t kTotalAlvo = 49152;
inline constexpr std::size_t kResultadosNaNota = 48;
} // namespace compactacao

struct HistoricoCompactado {
  std::size_t caracteresEconomizados = 0;
  std::vector<OutMessage> mensagens;
  std::size_t resultadosCompactados = 0;
};

// Only results before the person's latest message are touched.
HistoricoCompactado _compactarResultadosAntigosDeFerramentas(const std::vector<OutMessage>& mensagens);

// Exactly kTamanhoCompactado UTF-16 units when it had to be shortened.
std::string _compactarResultadoAntigo(std::string_view texto);

// `mensagens` plus one private note listing the latest results and asking
// for a summary without tools.
std::vector<OutMessage> _historicoDeRecuperacao(const std::vector<OutMessage>& mensagens,
                                                const std::vector<RespostaFerramenta>& resultados, int numero,
                                                std::string_view motivo = "atingiu o teto seguro");

// The longest suffix of at most `maximo` UTF-16 units, never inside a code point.
std::string finalUtf16(std::string_view texto, std::size_t maximo);

} // namespace zerezi
