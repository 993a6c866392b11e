// Translations of the local server tab's texts.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhasDoServidorLocal[] = {
    {"API compatível com OpenAI para seus programas. Desligada por padrão.",
     "OpenAI-compatible API for your programs. Off by default.",
     "API compatible con OpenAI para tus programas. Apagada por defecto.",
     "あなたのプログラム向けの OpenAI 互換 API。既定ではオフです。"},
    {"Ative a IA local e baixe um modelo antes de ligar o servidor.",
     "Turn on local AI and download a model before starting the server.",
     "Activa la IA local y descarga un modelo antes de encender el servidor.",
     "サーバーを起動する前に、ローカル AI をオンにしてモデルをダウンロードしてください。"},
    {"Porta da API", "API port", "Puerto de la API", "API のポート"},
    {"Expor na rede local", "Expose on the local network", "Exponer en la red local", "ローカルネットワークに公開"},
    {"Chave e lista de IPs obrigatórias. HTTP sem cifra: use apenas uma rede confiável.",
     "Key and IP list required. Unencrypted HTTP: use only a trusted network.",
     "Clave y lista de IP obligatorias. HTTP sin cifrado: usa solo una red de confianza.",
     "キーと IP リストが必須です。暗号化されない HTTP: 信頼できるネットワークでのみ使ってください。"},
    {"Expor o servidor na rede local?", "Expose the server on the local network?", "¿Exponer el servidor en la red local?",
     "サーバーをローカルネットワークに公開しますか？"},
    {"A chave e as conversas viajam pela rede sem criptografia. Use só em uma rede em que você confia.",
     "The key and the conversations travel over the network unencrypted. Use it only on a network you trust.",
     "La clave y las conversaciones viajan por la red sin cifrar. Úsalo solo en una red en la que confíes.",
     "キーと会話は暗号化されずにネットワークを流れます。信頼できるネットワークでのみ使ってください。"},
    {"Expor na rede", "Expose on the network", "Exponer en la red", "ネットワークに公開"},
    {"IPs permitidos", "Allowed IPs", "IP permitidas", "許可する IP"},
    {"Na outra máquina, substitua 127.0.0.1 pelo IP deste PC.",
     "On the other machine, replace 127.0.0.1 with this PC's IP.",
     "En la otra máquina, sustituye 127.0.0.1 por la IP de este PC.",
     "別のマシンでは、127.0.0.1 をこの PC の IP に置き換えてください。"},
    {"Chave de sessão oculta; muda ao religar.", "Session key hidden; it changes on restart.",
     "Clave de sesión oculta; cambia al reiniciar.", "セッションキーは非表示です。再起動すると変わります。"},
    {"Copiar chave da API", "Copy API key", "Copiar clave de la API", "API キーをコピー"},
    {"A chave fica só nesta sessão. Não use sua chave da OpenAI.",
     "The key lasts only for this session. Do not use your OpenAI key.",
     "La clave dura solo esta sesión. No uses tu clave de OpenAI.",
     "キーはこのセッションの間だけ有効です。OpenAI のキーは使わないでください。"},
    {"Modelos sob demanda", "Models on demand", "Modelos bajo demanda", "オンデマンドのモデル"},
    {"Até quatro perfis na memória. Modelos ociosos saem quando falta espaço; gerações em uso são preservadas.",
     "Up to four profiles in memory. Idle models leave when space runs out; generations in progress are kept.",
     "Hasta cuatro perfiles en memoria. Los modelos inactivos salen cuando falta espacio; las generaciones en curso se "
     "conservan.",
     "メモリには最大 4 つのプロファイル。空きが足りないと待機中のモデルから外れます。生成中のものは保たれます。"},
    {"Ferramentas e JSON Schema dependem do modelo. Perfis com sufixo -embedding usam o modo de embeddings.",
     "Tools and JSON Schema depend on the model. Profiles ending in -embedding use embeddings mode.",
     "Las herramientas y JSON Schema dependen del modelo. Los perfiles con sufijo -embedding usan el modo de embeddings.",
     "ツールと JSON Schema はモデル次第です。-embedding で終わるプロファイルは埋め込みモードを使います。"},
    {"Os nomes da API aparecem ao ligar o servidor.", "The API names appear when the server starts.",
     "Los nombres de la API aparecen al encender el servidor.", "API の名前はサーバーを起動すると表示されます。"},
    {"Registro de requisições: só rota, estado, tempo e uso. Sem conteúdo, IP ou chave.",
     "Request log: only route, status, time and usage. No content, IP or key.",
     "Registro de solicitudes: solo ruta, estado, tiempo y uso. Sin contenido, IP ni clave.",
     "リクエストの記録: ルート、状態、時間、使用量のみ。内容、IP、キーは含みません。"},
    {"Exemplos de uso", "Usage examples", "Ejemplos de uso", "使い方の例"},
    {"Nos SDKs, defina ZEREZI_LOCAL_KEY no terminal. No Continue, defina esse segredo em .continue/.env na sua pasta de "
     "usuário. Use um nome de GET /v1/models.",
     "In the SDKs, set ZEREZI_LOCAL_KEY in the terminal. In Continue, set that secret in .continue/.env in your user "
     "folder. Use a name from GET /v1/models.",
     "En los SDK, define ZEREZI_LOCAL_KEY en la terminal. En Continue, define ese secreto en .continue/.env en tu carpeta "
     "de usuario. Usa un nombre de GET /v1/models.",
     "SDK ではターミナルで ZEREZI_LOCAL_KEY を設定してください。Continue ではユーザーフォルダーの .continue/.env "
     "にそのシークレットを設定してください。GET /v1/models の名前を使ってください。"},
    {"O Cursor encaminha pedidos pelo serviço dele. Não informe esta chave ao Cursor nem abra a porta na internet. Use um "
     "cliente que se conecte diretamente ao seu PC.",
     "Cursor routes requests through its own service. Do not give this key to Cursor or open the port to the internet. "
     "Use a client that connects directly to your PC.",
     "Cursor envía las solicitudes por su propio servicio. No le des esta clave a Cursor ni abras el puerto a internet. "
     "Usa un cliente que se conecte directamente a tu PC.",
     "Cursor はリクエストを自社のサービス経由で送ります。このキーを Cursor に渡したり、ポートをインターネットに開けたりしないでください。"
     "PC に直接つながるクライアントを使ってください。"},
    {"Use porta de 1024 a 65535 e IPs IPv4 privados separados por vírgula.",
     "Use a port from 1024 to 65535 and private IPv4 addresses separated by commas.",
     "Usa un puerto de 1024 a 65535 e IP IPv4 privadas separadas por comas.",
     "1024〜65535 のポートと、カンマ区切りのプライベート IPv4 アドレスを使ってください。"},
};
RegistroDeTabela registroDoServidorLocal(kLinhasDoServidorLocal);

} // namespace
} // namespace zerezi::textos
