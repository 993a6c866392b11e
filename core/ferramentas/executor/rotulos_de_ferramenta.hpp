#pragma once
// The short texts that name a tool call for the person: while it runs, when
// it ran on the maker's server, and after "Recusado: " and "Falhou: ".
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "data/registros/pedido_ferramenta.hpp"

namespace zerezi {

struct Ferramenta;

std::string rotuloEmCurso(const PedidoFerramenta& pedido);
std::string rotuloDeFerramentaRemota(std::string_view nome);

namespace ferramentas {
// An argument in its text form; absent or null is the empty text.
std::string textoDoArgumento(const nlohmann::ordered_json& argumentos, const char* chave);
// The last piece between "/" and "\"; the text itself when none is left.
std::string _base(std::string_view caminho);
// Trimmed, white space collapsed; over 54 characters, 51 and "...".
std::string _cortarRotulo(std::string_view texto);
// Trimmed, white space collapsed; over 60 characters, 57 and "...".
std::string _resumirComando(std::string_view comando);
std::string _rotuloCurto(const Ferramenta& ferramenta, const nlohmann::ordered_json& argumentos);
} // namespace ferramentas

} // namespace zerezi
