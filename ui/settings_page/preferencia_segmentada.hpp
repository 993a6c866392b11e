#pragma once
// A preference with two or more named values, shown as a row of chips.
#include <functional>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct OpcaoSegmentada {
  std::string rotulo; // already translated when drawn
  std::string valor;  // stored when the chip is chosen
};

// Each chip is named `chave` + "-" + its value and is shown selected when
// its value is `valorAtual`. A tap, selected or not, calls `aoMudar` with
// its value; the control changes nothing itself.
GtkWidget* PreferenciaSegmentada(const std::string& chave, const char* icone, const std::string& titulo,
                                 const std::string& descricao, const std::vector<OpcaoSegmentada>& opcoes,
                                 const std::string& valorAtual, std::function<void(const std::string&)> aoMudar);

} // namespace zerezi
