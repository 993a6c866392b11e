#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Loja de plugins", "Plug-in store", "Tienda de plugins", "プラグインストア"},
    {"Não consegui abrir a loja", "Could not open the store", "No pude abrir la tienda", "ストアを開けませんでした"},
    {"Nenhum plugin publicado ainda.", "No plug-in published yet.", "Todavía no hay plugins publicados.",
     "公開されているプラグインはまだありません。"},
    {"Você ainda pode instalar por link, no ícone acima.", "You can still install from a link, with the icon above.",
     "Aún puedes instalar desde un enlace, con el icono de arriba.", "上のアイコンからリンクでインストールできます。"},
    {"instalado", "installed", "instalado", "インストール済み"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
