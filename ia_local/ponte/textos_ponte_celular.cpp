// Translations of the phone side's texts: pairing errors, offline notices
// and the name of a paired computer's provider.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhasDaPonteCelular[] = {
    {"IA do meu PC ({pc})", "My PC's AI ({pc})", "IA de mi PC ({pc})", "自分の PC の AI（{pc}）"},
    {"A IA local do seu PC ({pc}) está desligada. Ligue em IA local no computador.",
     "The local AI on your PC ({pc}) is off. Turn it on under Local AI on the computer.",
     "La IA local de tu PC ({pc}) está apagada. Enciéndela en IA local en el ordenador.",
     "PC（{pc}）のローカル AI はオフです。コンピューターの「ローカル AI」でオンにしてください。"},
    {"O acesso deste celular foi revogado no PC ({pc}). Pareie de novo em Ajustes › IA do meu PC.",
     "This phone's access was revoked on the PC ({pc}). Pair again in Settings › My PC's AI.",
     "El acceso de este móvil fue revocado en el PC ({pc}). Vuelve a emparejar en Ajustes › IA de mi PC.",
     "この携帯電話のアクセスは PC（{pc}）で取り消されました。設定 › 自分の PC の AI でもう一度ペアリングしてください。"},
    {"Seu PC ({pc}) não respondeu: ele pode estar dormindo, desligado ou com a IA local desligada.",
     "Your PC ({pc}) did not answer: it may be asleep, off, or have local AI turned off.",
     "Tu PC ({pc}) no respondió: puede estar en reposo, apagado o con la IA local apagada.",
     "PC（{pc}）から応答がありません。スリープ中、電源オフ、またはローカル AI がオフの可能性があります。"},
    {"Este QR venceu. Gere outro no computador.", "This QR code has expired. Create another on the computer.",
     "Este QR caducó. Genera otro en el ordenador.", "この QR コードは期限切れです。コンピューターで新しく作成してください。"},
    {"Este QR não é da IA local do Zerezi.", "This QR code is not from Zerezi's local AI.",
     "Este QR no es de la IA local de Zerezi.", "この QR コードは Zerezi のローカル AI のものではありません。"},
    {"O PC recusou: este QR já foi usado ou venceu. Gere outro no computador.",
     "The PC refused: this QR code was already used or has expired. Create another on the computer.",
     "El PC lo rechazó: este QR ya se usó o caducó. Genera otro en el ordenador.",
     "PC に拒否されました。この QR コードは使用済みか期限切れです。コンピューターで新しく作成してください。"},
    {"O PC recusou o pareamento.", "The PC refused the pairing.", "El PC rechazó el emparejamiento.",
     "PC にペアリングを拒否されました。"},
    {"Não achei o PC. Confira se ele está ligado, com a IA local e \"Usar no celular\" ligados, e se os dois estão na "
     "mesma rede — ou entre na mesma conta Zerezi nos dois.",
     "Could not find the PC. Check that it is on, with local AI and \"Use on phone\" turned on, and that both are on "
     "the same network — or sign in to the same Zerezi account on both.",
     "No encontré el PC. Comprueba que esté encendido, con la IA local y \"Usar en el móvil\" activados, y que ambos "
     "estén en la misma red — o inicia sesión en la misma cuenta de Zerezi en los dos.",
     "PC が見つかりません。電源が入っていて、ローカル AI と「携帯電話で使う」がオンになっているか、両方が同じネットワークに"
     "あるかを確認してください。または両方で同じ Zerezi アカウントにサインインしてください。"},
    {"Não consegui parear agora. Tente de novo.", "Could not pair right now. Try again.",
     "No pude emparejar ahora. Inténtalo de nuevo.", "今はペアリングできませんでした。もう一度お試しください。"},
};
RegistroDeTabela registroDaPonteCelular(kLinhasDaPonteCelular);

} // namespace
} // namespace zerezi::textos
