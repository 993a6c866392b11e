#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Sincronizar com a conta", "Sync with the account", "Sincronizar con la cuenta", "アカウントと同期"},
    {"Apagar tudo", "Delete all", "Borrar todo", "すべて削除"},
    {"Lembrar", "Remember", "Recordar", "覚える"},
    {"Enquanto vocês conversam, o Zerezi anota o que vale lembrar depois — seu jeito de trabalhar, seus projetos e "
     "como você gosta das respostas. A memória é privada da sua conta e sincroniza entre Android, Windows e OpenWebUI.",
     "While you chat, Zerezi notes down what is worth remembering later — the way you work, your projects and how you "
     "like your answers. The memory is private to your account and syncs between Android, Windows and OpenWebUI.",
     "Mientras conversan, Zerezi anota lo que vale la pena recordar después: tu forma de trabajar, tus proyectos y cómo "
     "te gustan las respuestas. La memoria es privada de tu cuenta y se sincroniza entre Android, Windows y OpenWebUI.",
     "会話の中で、Zerezi はあとで覚えておく価値のあること(仕事の進め方、プロジェクト、好みの回答スタイル)をメモします。"
     "メモリはあなたのアカウント専用で、Android、Windows、OpenWebUI の間で同期されます。"},
    {"Enquanto vocês conversam, o app anota o que vale lembrar depois — seu jeito de trabalhar, seus projetos, como "
     "você gosta das respostas. Sem uma conta conectada, fica somente neste aparelho.",
     "While you chat, the app notes down what is worth remembering later — the way you work, your projects, how you "
     "like your answers. Without a connected account, it stays on this device only.",
     "Mientras conversan, la app anota lo que vale la pena recordar después: tu forma de trabajar, tus proyectos, cómo "
     "te gustan las respuestas. Sin una cuenta conectada, se queda solo en este dispositivo.",
     "会話の中で、アプリはあとで覚えておく価値のあること(仕事の進め方、プロジェクト、好みの回答スタイル)をメモします。"
     "アカウントに接続していない場合、この端末にだけ保存されます。"},
    {"Memória ativa", "Memory on", "Memoria activa", "メモリを使う"},
    {"usando nas respostas", "used in answers", "usándose en las respuestas", "回答に使用中"},
    {"desligada: nada é anotado nem usado", "off: nothing is noted down or used", "desactivada: no se anota ni se usa nada",
     "オフ: 何もメモせず、使いもしません"},
    {"Nada guardado ainda. Conversa um pouco que ele começa a anotar sozinho — ou use o botão Lembrar para escrever "
     "você mesmo.",
     "Nothing saved yet. Chat a little and it starts noting things down by itself — or use the Remember button to write "
     "one yourself.",
     "Nada guardado todavía. Conversa un poco y empezará a anotar por sí solo, o usa el botón Recordar para escribirlo "
     "tú mismo.",
     "まだ何も保存されていません。少し会話すると自動でメモを始めます。または「覚える」ボタンで自分で書くこともできます。"},
    {"sincronizada na sua conta", "synced to your account", "sincronizada en tu cuenta", "アカウントに同期済み"},
    {"aguardando sincronização", "waiting to sync", "esperando sincronización", "同期待ち"},
    {"não sincronizada", "not synced", "no sincronizada", "未同期"},
    {"você escreveu", "you wrote", "escribiste tú", "あなたが書いた"},
    {"Apagar esta lembrança", "Delete this memory", "Borrar este recuerdo", "このメモを削除"},
    {"Lembrar disto", "Remember this", "Recordar esto", "これを覚える"},
    {"Editar lembrança", "Edit memory", "Editar recuerdo", "メモを編集"},
    {"Ex.: prefere respostas curtas e diretas", "E.g.: prefers short, direct answers",
     "Ej.: prefiere respuestas cortas y directas", "例: 短く率直な回答を好む"},
    {"Esquecer esta lembrança?", "Forget this memory?", "¿Olvidar este recuerdo?", "このメモを忘れますか?"},
    {"Esquecer", "Forget", "Olvidar", "忘れる"},
    {"Esquecer tudo?", "Forget everything?", "¿Olvidar todo?", "すべて忘れますか?"},
    {"Apaga as lembranças da sua conta e dos aparelhos sincronizados. As conversas continuam.",
     "Deletes the memories from your account and from the synced devices. The conversations stay.",
     "Borra los recuerdos de tu cuenta y de los dispositivos sincronizados. Las conversaciones se mantienen.",
     "アカウントと同期済みの端末からメモを削除します。会話は残ります。"},
    {"Apaga todas as lembranças deste aparelho. As conversas continuam.",
     "Deletes every memory on this device. The conversations stay.",
     "Borra todos los recuerdos de este dispositivo. Las conversaciones se mantienen.",
     "この端末のメモをすべて削除します。会話は残ります。"},
    {"Não foi possível apagar esta lembrança da conta.", "Could not delete this memory from the account.",
     "No se pudo borrar este recuerdo de la cuenta.", "このメモをアカウントから削除できませんでした。"},
    {"Memória já estava em dia.", "Memory was already up to date.", "La memoria ya estaba al día.",
     "メモリはすでに最新でした。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
