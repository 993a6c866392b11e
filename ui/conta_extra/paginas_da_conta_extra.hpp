#pragma once
// The recovery page, the connectors block, the legal page and the deletion
// flow, opened by id through PaginasDosAjustes.
namespace zerezi {

// Registers "recuperacao", "conectores", "legal" and "excluir-conta". The
// deletion has no page: its constructor opens the dialog and answers nullptr.
void instalarPaginasDaContaExtra();

} // namespace zerezi
