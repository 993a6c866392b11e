#pragma once
// The account sheet's record tabs: its conversations (metadata only), its
// history and its invoices, each a paged, searched and filtered list that
// its loader fills. A tab loads its first page when it is first shown, asks
// again for every page, search or filter change, and drops a reply that
// comes after it is gone or after a newer request.
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// (search text, page size, page, status) -> the service's reply.
using CarregarRegistros =
    std::function<base::Tarefa<nlohmann::json>(std::string q, int limite, int pagina, std::string status)>;
// An invoice's id -> its receipt.
using CarregarComprovante = std::function<base::Tarefa<nlohmann::json>(std::string fatura)>;

// `resumo`: the account's conversation summary (its `resumo_conversas`),
// shown until the first reply brings its own; none counts as empty.
GtkWidget* AbaConversasAdmin(CarregarRegistros carregar, const nlohmann::json* resumo = nullptr);
GtkWidget* AbaHistoricoContaAdmin(CarregarRegistros carregar);
// Paid invoices offer their receipt when `comprovante` is given.
GtkWidget* AbaFaturasContaAdmin(CarregarRegistros carregar, CarregarComprovante comprovante);

} // namespace zerezi
