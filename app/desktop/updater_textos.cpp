#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_atualizacao_detalhe {
constexpr Traducao kLinhas[] = {
    {"Clique para atualizar.", "Click to update.", "Haz clic para actualizar.", "クリックしてアップデート"},
    {"Chat Zerezi IA {versao} chegou", "Chat Zerezi IA {versao} is here", "Llegó Chat Zerezi IA {versao}",
     "Chat Zerezi IA {versao} が登場しました"},
    {"Atualização baixada. Clique para instalar.", "Update downloaded. Click to install.",
     "Actualización descargada. Haz clic para instalar.",
     "アップデートをダウンロードしました。クリックしてインストール"},
    {"Chat Zerezi IA {versao} pronto para instalar", "Chat Zerezi IA {versao} ready to install",
     "Chat Zerezi IA {versao} listo para instalar", "Chat Zerezi IA {versao} をインストールできます"},
    {"a atualização para {versao} não terminou. Feche outras janelas do Zerezi e toque em Tentar de novo; o "
     "instalador oficial será aplicado por aqui.",
     "the update to {versao} did not finish. Close other Zerezi windows and tap Try again; the official installer "
     "will be applied from here.",
     "la actualización a {versao} no terminó. Cierra otras ventanas de Zerezi y toca Intentar de nuevo; el "
     "instalador oficial se aplicará desde aquí.",
     "{versao} へのアップデートが完了しませんでした。ほかの Zerezi ウィンドウを閉じて「再試行」をタップしてください。"
     "公式インストーラーをここから適用します。"},
    {"o manifesto não traz o pacote do Linux para esta instalação",
     "the update manifest has no Linux package for this installation",
     "el manifiesto no trae el paquete de Linux para esta instalación",
     "アップデート情報にこのインストール用の Linux パッケージがありません"},
    {"Pouco espaço para atualizar. Há {livre} livres; libere pelo menos {falta} e tente novamente.",
     "Not enough space to update. {livre} free; free at least {falta} and try again.",
     "Poco espacio para actualizar. Hay {livre} libres; libera al menos {falta} e inténtalo de nuevo.",
     "アップデートする空き容量が足りません。空きは {livre} です。{falta} 以上を空けてからもう一度お試しください。"},
    {"o manifesto de atualização não traz uma assinatura válida", "the update manifest has no valid signature",
     "el manifiesto de actualización no trae una firma válida", "アップデート情報に有効な署名がありません"},
    {"o endereço das atualizações não foi configurado nesta versão", "this build has no update address",
     "esta versión no tiene configurada la dirección de actualizaciones",
     "このビルドにはアップデートの接続先が設定されていません"},
    {"o pacote da atualização não vem do servidor de atualizações",
     "the update package does not come from the update server",
     "el paquete de actualización no viene del servidor de actualizaciones",
     "アップデートのパッケージがアップデートサーバーから配信されていません"},
    {"o pacote da atualização passou do tamanho publicado", "the update package is larger than published",
     "el paquete de actualización superó el tamaño publicado",
     "アップデートのパッケージが公開されたサイズを超えています"},
    {"o download da atualização demorou demais e foi interrompido", "the update download took too long and was stopped",
     "la descarga de la actualización tardó demasiado y se interrumpió",
     "アップデートのダウンロードに時間がかかりすぎたため中断しました"},
    {"arquivo baixado não confere com a assinatura publicada",
     "the downloaded file does not match the published signature",
     "el archivo descargado no coincide con la firma publicada",
     "ダウンロードしたファイルが公開された署名と一致しません"},
    {"não consegui abrir o arquivo da atualização", "could not open the update file",
     "no pude abrir el archivo de la actualización", "アップデートのファイルを開けませんでした"},
    {"não consegui gravar a atualização", "could not write the update", "no pude guardar la actualización",
     "アップデートを保存できませんでした"},
};
RegistroDeTabela registro(kLinhas);
} // namespace textos_atualizacao_detalhe
} // namespace zerezi::textos
