#pragma once
// The account's credit balance, how credit is spent next to the plan's
// quota, and the statement of what came in and went out.
#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

GtkWidget* CreditosPage(AppState& estado, bool embutida = false);
// Registers the page as "creditos" among the pages opened by id.
void instalarPaginaDeCreditos();

namespace creditos {

// A statement entry that brought money in; anything else is a use.
bool ehCredito(const nlohmann::json& lancamento);
// The row's title; `rotuloDoModelo` gives a model's display name.
std::string tituloDoLancamento(const nlohmann::json& lancamento,
                               const std::function<std::string(const std::string&)>& rotuloDoModelo);
// "DD/MM HH:MM" in local time, in every language.
std::string quandoDoLancamento(std::int64_t segundos);
// "+" for a credit, the minus sign for a use, then the money text.
std::string valorDoLancamento(const nlohmann::json& lancamento);

} // namespace creditos

} // namespace zerezi
