#pragma once
// The account's charges as the service lists them, by situation and a page
// at a time, and the receipt of a paid one.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

GtkWidget* FaturasPage(AppState& estado, bool embutida = false);
// Registers the page as "faturas" among the pages opened by id.
void instalarPaginaDeFaturas();

namespace faturas {

enum class AbaFatura { todas, aguardando, pagas, vencidas };
inline constexpr AbaFatura kAbas[] = {AbaFatura::todas, AbaFatura::aguardando, AbaFatura::pagas,
                                      AbaFatura::vencidas};
// How many rows a page of the history adds.
inline constexpr std::size_t kPorVez = 20;

bool faturaPaga(const nlohmann::json& fatura);
bool faturaAguardando(const nlohmann::json& fatura);
bool faturaVencida(const nlohmann::json& fatura);

// In their order, those that pass the filter.
std::vector<nlohmann::json> filtrarFaturas(const std::vector<nlohmann::json>& lista, AbaFatura aba);
std::map<AbaFatura, std::size_t> contarFaturas(const std::vector<nlohmann::json>& lista);

// The look of a situation: the label (translated, or the status itself when
// unknown), an icon name and a CSS colour.
struct Situacao {
  std::string rotulo;
  const char* icone;
  std::string cor;
};
Situacao situacao(const std::string& status);

// The five lines the receipt's copy button puts on the clipboard.
std::string textoDoComprovante(const nlohmann::json& comprovante);

} // namespace faturas

} // namespace zerezi
