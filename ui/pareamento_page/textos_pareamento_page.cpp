#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Passar provedor para outro aparelho", "Pass a provider to another device", "Pasar un proveedor a otro dispositivo",
     "プロバイダーを別の端末へ渡す"},
    {"QR code", "QR code", "Código QR", "QRコード"},
    {"Receber", "Receive", "Recibir", "受け取る"},
    {"Recebendo", "Receiving", "Recibiendo", "受信中"},
    {"Provedor a enviar", "Provider to send", "Proveedor a enviar", "送るプロバイダー"},
    {"Troca em", "Changes in", "Cambia en", "次の更新まで"},
    {"Vale por mais", "Valid for", "Vale por", "有効期限あと"},
    {"Código de pareamento", "Pairing code", "Código de emparejamiento", "ペアリングコード"},
    {"QR code do provedor", "The provider's QR code", "Código QR del proveedor", "プロバイダーのQRコード"},
    {"Não consegui falar com o servidor de pareamento.", "I couldn't reach the pairing server.",
     "No pude comunicarme con el servidor de emparejamiento.", "ペアリングサーバーに接続できませんでした。"},
    {"Não há provedor configurado neste aparelho para enviar.", "There is no provider set up on this device to send.",
     "No hay ningún proveedor configurado en este dispositivo para enviar.",
     "この端末には送れるプロバイダーが設定されていません。"},
    {"Este provedor não tem chave salva neste aparelho. Vai passar só a configuração — no celular será preciso colar a "
     "chave.",
     "This provider has no key saved on this device. Only its settings will go — the key will have to be pasted on the "
     "phone.",
     "Este proveedor no tiene clave guardada en este dispositivo. Solo se pasará la configuración: en el móvil habrá "
     "que pegar la clave.",
     "このプロバイダーにはこの端末に保存されたキーがありません。設定だけが渡るので、スマートフォンでキーを貼り付ける必要があります。"},
    {"Digite este código no outro aparelho", "Type this code on the other device", "Escribe este código en el otro dispositivo",
     "このコードをもう一方の端末に入力してください"},
    {"A chave sobe cifrada com este código, e o código não sai daqui. O servidor guarda um bloco que ele mesmo não "
     "consegue abrir, e apaga assim que o outro aparelho recebe.",
     "The key goes up sealed with this code, and the code never leaves here. The server keeps a block it cannot open "
     "itself, and deletes it as soon as the other device receives it.",
     "La clave sube cifrada con este código, y el código no sale de aquí. El servidor guarda un bloque que él mismo no "
     "puede abrir, y lo borra en cuanto el otro dispositivo lo recibe.",
     "キーはこのコードで暗号化されて送られ、コード自体はここから出ません。サーバーは自分では開けないデータを預かり、もう一方の端末が受け取るとすぐに削除します。"},
    {"Aponte a câmera do outro aparelho para o desenho", "Point the other device's camera at the drawing",
     "Apunta la cámara del otro dispositivo al dibujo", "もう一方の端末のカメラをこの図に向けてください"},
    {"Este provedor não cabe num QR (a instrução de sistema é longa demais). Use o código digitado.",
     "This provider doesn't fit in a QR code (the system instruction is too long). Use the typed code.",
     "Este proveedor no cabe en un QR (la instrucción de sistema es demasiado larga). Usa el código escrito.",
     "このプロバイダーはQRコードに収まりません（システム指示が長すぎます）。入力コードを使ってください。"},
    {"O QR não passa por servidor nenhum: a chave vai do desenho para a câmera. Ele vence sozinho — QR de chave que "
     "vale para sempre é senha colada no monitor.",
     "The QR code goes through no server: the key goes from the drawing to the camera. It expires by itself — a key QR "
     "that lasts forever is a password taped to the monitor.",
     "El QR no pasa por ningún servidor: la clave va del dibujo a la cámara. Vence solo: un QR de clave que vale para "
     "siempre es una contraseña pegada al monitor.",
     "QRコードはどのサーバーも通りません。キーは図からカメラへ直接渡ります。自動で期限切れになります。永遠に有効なキーのQRはモニターに貼ったパスワードと同じです。"},
    {"Código do outro aparelho", "Code from the other device", "Código del otro dispositivo", "もう一方の端末のコード"},
    {"Receber provedor", "Receive provider", "Recibir proveedor", "プロバイダーを受け取る"},
    {"O código vale 30 segundos e serve uma vez só. Se der errado, gere outro no computador em vez de repetir o mesmo.",
     "The code lasts 30 seconds and works only once. If it fails, make another on the computer instead of repeating "
     "the same one.",
     "El código vale 30 segundos y sirve una sola vez. Si falla, genera otro en el ordenador en lugar de repetir el "
     "mismo.",
     "コードの有効期限は30秒で、一度しか使えません。うまくいかなければ、同じコードを繰り返さずにコンピューターで新しく作ってください。"},
    {"Código incorreto ou já vencido. Confira no computador.", "Wrong or expired code. Check it on the computer.",
     "Código incorrecto o ya vencido. Compruébalo en el ordenador.", "コードが違うか期限切れです。コンピューターで確認してください。"},
    {"chegou neste aparelho.", "arrived on this device.", "llegó a este dispositivo.", "がこの端末に届きました。"},
    {"Substituir o provedor?", "Replace the provider?", "¿Reemplazar el proveedor?", "プロバイダーを置き換えますか？"},
    {"Já existe “{nome}” neste aparelho. O que chegou toma o lugar da configuração dele.",
     "“{nome}” already exists on this device. The one that arrived takes the place of its settings.",
     "Ya existe «{nome}» en este dispositivo. El que llegó ocupa el lugar de su configuración.",
     "この端末にはすでに「{nome}」があります。届いたものがその設定に置き換わります。"},
    {"Veio sem chave: cole a chave deste provedor nos ajustes dele.",
     "It came without a key: paste this provider's key in its settings.",
     "Llegó sin clave: pega la clave de este proveedor en sus ajustes.",
     "キーなしで届きました。このプロバイダーの設定でキーを貼り付けてください。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
