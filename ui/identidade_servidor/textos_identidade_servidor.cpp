#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"A identidade deste servidor mudou", "This server's identity changed", "La identidad de este servidor cambió",
     "このサーバーの身元が変わりました"},
    {"Primeira vez neste servidor", "First time on this server", "Primera vez en este servidor", "このサーバーは初めてです"},
    {"Ou ele foi reinstalado, ou tem alguém no meio do caminho se passando por ele. Se você não reinstalou este servidor "
     "agora, não conecte: a senha que você digitar vai para quem estiver do outro lado.",
     "Either it was reinstalled, or someone in the middle is pretending to be it. If you did not just reinstall this "
     "server, do not connect: the password you type goes to whoever is on the other side.",
     "O lo reinstalaron, o alguien en medio del camino se hace pasar por él. Si no reinstalaste este servidor ahora, no "
     "te conectes: la contraseña que escribas irá a quien esté del otro lado.",
     "再インストールされたか、途中の誰かがなりすましています。今このサーバーを再インストールしていないなら、接続しないでく"
     "ださい。入力したパスワードは相手側の誰かに渡ります。"},
    {"Guardo a impressão digital dele agora e confiro nas próximas vezes. Se um dia ela mudar, eu aviso.",
     "I keep its fingerprint now and check it next time. If it ever changes, I will tell you.",
     "Guardo su huella digital ahora y la compruebo las próximas veces. Si algún día cambia, te aviso.",
     "今このフィンガープリントを保存し、次回から確認します。変わったときはお知らせします。"},
    {"Tipo de chave", "Key type", "Tipo de clave", "鍵の種類"},
    {"Era", "Was", "Era", "以前"},
    {"Agora é", "Now is", "Ahora es", "現在"},
    {"Impressão digital", "Fingerprint", "Huella digital", "フィンガープリント"},
    {"Para conferir, rode no servidor: ssh-keygen -lf /etc/ssh/ssh_host_ed25519_key.pub",
     "To check, run on the server: ssh-keygen -lf /etc/ssh/ssh_host_ed25519_key.pub",
     "Para comprobarlo, ejecuta en el servidor: ssh-keygen -lf /etc/ssh/ssh_host_ed25519_key.pub",
     "確認するには、サーバーで次を実行してください: ssh-keygen -lf /etc/ssh/ssh_host_ed25519_key.pub"},
    {"Não conectar", "Don't connect", "No conectar", "接続しない"},
    {"Eu reinstalei, confio", "I reinstalled it, I trust it", "Lo reinstalé, confío", "再インストールしたので信頼する"},
    {"Conectar e lembrar", "Connect and remember", "Conectar y recordar", "接続して記憶"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
