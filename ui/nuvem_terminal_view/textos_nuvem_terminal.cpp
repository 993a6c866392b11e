#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Sessão na nuvem", "Cloud session", "Sesión en la nube", "クラウドセッション"},
    {"Caiu — tentando de novo", "Dropped — trying again", "Se cayó — intentando de nuevo", "切断されました — 再接続中"},
    {"Anexando...", "Attaching...", "Conectando...", "接続中..."},
    {"Esta sessão vive no servidor. Fechar esta tela não a derruba — o que estiver rodando continua, e você volta "
     "de onde parou.",
     "This session lives on the server. Closing this screen does not end it — whatever is running goes on, and you "
     "come back where you left off.",
     "Esta sesión vive en el servidor. Cerrar esta pantalla no la termina — lo que esté en ejecución continúa, y "
     "vuelves donde lo dejaste.",
     "このセッションはサーバー上で動いています。この画面を閉じても終了しません — 実行中の処理は続き、"
     "中断したところから再開できます。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
