#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Visualizador", "Viewer", "Visor", "ビューアー"},
    {"Biblioteca deste chat", "This chat's library", "Biblioteca de este chat", "このチャットのライブラリ"},
    {"Terminal embaixo", "Terminal below", "Terminal abajo", "下にターミナル"},
    {"Navegador", "Browser", "Navegador", "ブラウザー"},
    {"em andamento", "in progress", "en curso", "進行中"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
