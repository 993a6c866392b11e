#pragma once
// The catalogue bodies that touch web pages: ler_pagina reads a public page
// through the page fence, agir_no_navegador acts in the connected browser
// (an address to open is prepared first: pagina_abertura.hpp).
namespace zerezi {

void registrarFerramentasDePagina();

} // namespace zerezi
