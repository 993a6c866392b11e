#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Não consegui abrir o navegador. Link copiado.", "Could not open the browser. Link copied.",
     "No pude abrir el navegador. Enlace copiado.", "ブラウザーを開けませんでした。リンクをコピーしました。"},
    {"Não consegui abrir este link.", "Could not open this link.", "No pude abrir este enlace.",
     "このリンクを開けませんでした。"},
    {"Confira o endereço antes de abrir.", "Check the address before opening it.",
     "Revisa la dirección antes de abrirla.", "開く前にアドレスを確認してください。"},
    {"Abrir no navegador", "Open in browser", "Abrir en el navegador", "ブラウザーで開く"},
    {"Primeira parte", "First part", "Primera parte", "最初の部分"},
    {"Parte anterior", "Previous part", "Parte anterior", "前の部分"},
    {"Próxima parte", "Next part", "Parte siguiente", "次の部分"},
    {"Última parte", "Last part", "Última parte", "最後の部分"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
