#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"De", "By", "De", "提供元"},
    {"Vai conectar estes servidores:", "It will connect these servers:", "Conectará estos servidores:", "次のサーバーに接続します:"},
    {"Permissões que ele pede:", "Permissions it asks for:", "Permisos que pide:", "要求する権限:"},
    {"Ele entra desligado. Nada roda até você ligar.", "It comes in switched off. Nothing runs until you turn it on.",
     "Entra desactivado. Nada se ejecuta hasta que lo actives.", "オフの状態で追加されます。オンにするまで何も実行されません。"},
    {"Instalado (desligado)", "Installed (off)", "Instalado (desactivado)", "インストール済み（オフ）"},
    {"O arquivo não é um JSON válido.", "The file is not valid JSON.", "El archivo no es un JSON válido.", "ファイルは有効な JSON ではありません。"},
    {"O manifesto precisa ser um objeto JSON.", "The manifest must be a JSON object.", "El manifiesto debe ser un objeto JSON.", "マニフェストは JSON オブジェクトである必要があります。"},
    {"Não consegui ler o arquivo.", "Could not read the file.", "No pude leer el archivo.", "ファイルを読み取れませんでした。"},
    {"Instalar por link", "Install from a link", "Instalar desde un enlace", "リンクからインストール"},
    {"Endereço HTTPS do manifesto", "HTTPS address of the manifest", "Dirección HTTPS del manifiesto", "マニフェストの HTTPS アドレス"},
    {"O plugin sai deste aparelho. Você pode instalar de novo quando quiser.",
     "The plug-in leaves this device. You can install it again whenever you like.",
     "El plugin sale de este dispositivo. Puedes instalarlo de nuevo cuando quieras.",
     "プラグインはこのデバイスから削除されます。いつでも再インストールできます。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
