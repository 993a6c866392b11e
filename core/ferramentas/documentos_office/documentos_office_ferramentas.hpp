#pragma once
// The catalogue bodies that create and edit office files in the project:
// criar_planilha, editar_planilha, criar_documento, editar_documento,
// criar_apresentacao and editar_apresentacao.

namespace zerezi {

void registrarFerramentasDeOffice();

} // namespace zerezi
