#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"min atrás", "min ago", "min atrás", "分前"},
    {"atrás", "ago", "atrás", "前"},
    {"dias atrás", "days ago", "días atrás", "日前"},
    {"visto", "seen", "visto", "最終"},
    {"este", "this one", "este", "この端末"},
    {"Tirar da lista?", "Take it off the list?", "¿Quitar de la lista?", "リストから外しますか？"},
    {"Isto só limpa a lista. NÃO desconecta o aparelho — se ele ainda estiver com a sua conta, volta a aparecer na "
     "próxima vez que for aberto. Para tirar o acesso de verdade, use",
     "This only tidies the list. It does NOT disconnect the device — if it still holds your account, it shows up again "
     "the next time it is opened. To really take its access away, use",
     "Esto solo limpia la lista. NO desconecta el dispositivo: si todavía tiene tu cuenta, vuelve a aparecer la próxima "
     "vez que se abra. Para quitarle el acceso de verdad, usa",
     "リストを整理するだけです。端末の接続は切れません。まだアカウントが使われていれば、次に開いたときにまた表示されます。本当にアクセスを止めるには、次を使ってください："},
    {"Sair de todos os aparelhos", "Sign out of all devices", "Cerrar sesión en todos los dispositivos",
     "すべての端末からログアウト"},
    {"Estes são os aparelhos que abriram a sua conta. Não reconhece algum? Troque a sua senha e saia de todos.",
     "These are the devices that opened your account. Don't recognise one? Change your password and sign out of all.",
     "Estos son los dispositivos que abrieron tu cuenta. ¿No reconoces alguno? Cambia tu contraseña y cierra sesión en "
     "todos.",
     "あなたのアカウントを開いた端末です。心当たりのないものがあれば、パスワードを変えてすべてからログアウトしてください。"},
    {"Nenhum aparelho registrado ainda.", "No device registered yet.", "Todavía no hay dispositivos registrados.",
     "登録された端末はまだありません。"},
    {"Aparelho sem nome", "Unnamed device", "Dispositivo sin nombre", "名前のない端末"},
    {"Perdeu um aparelho?", "Lost a device?", "¿Perdiste un dispositivo?", "端末をなくしましたか？"},
    {"Não dá para desconectar UM aparelho: a sua conta usa a mesma chave em todos. Trocar a senha derruba todos de uma "
     "vez, inclusive este — e é o caminho certo se você acha que alguém entrou.",
     "You can't disconnect ONE device: your account uses the same key on all of them. Changing the password signs out "
     "all at once, this one included — and it's the right way if you think someone got in.",
     "No se puede desconectar UN dispositivo: tu cuenta usa la misma clave en todos. Cambiar la contraseña los "
     "desconecta a todos a la vez, incluido este, y es el camino correcto si crees que alguien entró.",
     "1台だけ切断することはできません。アカウントはすべての端末で同じキーを使っています。パスワードを変えるとこの端末も含めて全部が一度にログアウトします。誰かが入ったと思ったらそれが正しい方法です。"},
    {"Entre na sua conta para ver onde ela está sendo usada.", "Sign in to your account to see where it is being used.",
     "Inicia sesión en tu cuenta para ver dónde se está usando.", "アカウントにログインすると、どこで使われているか確認できます。"},
    {"O serviço respondeu algo que não entendi.", "The service answered something I didn't understand.",
     "El servicio respondió algo que no entendí.", "サービスから理解できない応答がありました。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
