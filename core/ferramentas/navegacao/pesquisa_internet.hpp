#pragma once
// The pesquisar_internet body: the person's search server when one is
// chosen, else the account's search.
namespace zerezi {

void registrarPesquisaNaInternet();

} // namespace zerezi
