#pragma once
// The catalogue bodies that read the person's browser through the bridge:
// ver_navegador_aberto reads the conversation's tab, capturar_navegador
// attaches a screenshot of the active tab.
namespace zerezi {

void registrarFerramentasDoNavegador();

} // namespace zerezi
