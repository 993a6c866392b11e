#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Instale plugins para o Zerezi trabalhar com as suas ferramentas.",
     "Install plug-ins so Zerezi works with your tools.",
     "Instala plugins para que Zerezi trabaje con tus herramientas.",
     "プラグインを入れると、Zerezi があなたのツールと連携します。"},
    {"Procurar plugins", "Search plug-ins", "Buscar plugins", "プラグインを検索"},
    {"Amplie o Zerezi com habilidades para tarefas específicas.", "Extend Zerezi with skills for specific tasks.",
     "Amplía Zerezi con habilidades para tareas específicas.", "特定の作業のためのスキルで Zerezi を拡張します。"},
    {"Buscar habilidades", "Search skills", "Buscar habilidades", "スキルを検索"},
    {"Contas de outros serviços que a IA usa com a sua autorização.",
     "Accounts of other services that the AI uses with your permission.",
     "Cuentas de otros servicios que la IA usa con tu autorización.",
     "あなたの許可のもとで AI が使う、ほかのサービスのアカウント。"},
    {"Servidores MCP", "MCP servers", "Servidores MCP", "MCP サーバー"},
    {"Ferramentas externas plugadas por servidores MCP.", "External tools plugged in through MCP servers.",
     "Herramientas externas conectadas mediante servidores MCP.", "MCP サーバー経由でつながる外部ツール。"},
    {"Instalados", "Installed", "Instalados", "インストール済み"},
    {"Nada instalado ainda.", "Nothing installed yet.", "Todavía no hay nada instalado.",
     "まだ何もインストールされていません。"},
    {"Plugin por link", "Plug-in from a link", "Plugin desde un enlace", "リンクからプラグイン"},
    {"Plugin de um arquivo", "Plug-in from a file", "Plugin desde un archivo", "ファイルからプラグイン"},
    {"Conectar uma conta", "Connect an account", "Conectar una cuenta", "アカウントを接続"},
    {"Meus plugins", "My plug-ins", "Mis plugins", "マイプラグイン"},
    {"Nenhum plugin encontrado.", "No plug-in found.", "No se encontró ningún plugin.",
     "プラグインが見つかりません。"},
    {"Instale da loja ou pelo botão Adicionar.", "Install from the store or with the Add button.",
     "Instala desde la tienda o con el botón Agregar.", "ストアまたは「追加」ボタンからインストールしてください。"},
    {"Você ainda pode instalar por link, no botão Adicionar.",
     "You can still install from a link, with the Add button.",
     "Aún puedes instalar desde un enlace, con el botón Agregar.", "「追加」ボタンからリンクでインストールできます。"},
    {"Para instalar", "To install", "Para instalar", "インストール可能"},
    {"Já instalados", "Already installed", "Ya instalados", "インストール済み"},
    {"Cada plugin mostra autor, versão e permissões antes de instalar, e entra desligado.",
     "Each plug-in shows its author, version and permissions before it is installed, and starts switched off.",
     "Cada plugin muestra autor, versión y permisos antes de instalarse, y entra desactivado.",
     "各プラグインはインストール前に作者・バージョン・権限を表示し、オフの状態で追加されます。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
