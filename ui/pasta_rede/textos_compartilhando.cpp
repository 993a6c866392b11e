#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhasDoCompartilhando[] = {
    {"Abrir esta pasta nos meus aparelhos", "Open this folder on my devices", "Abrir esta carpeta en mis dispositivos",
     "このフォルダーを自分のデバイスで開く"},
    {"No outro aparelho, digite", "On the other device, type", "En el otro dispositivo, escribe",
     "もう一方のデバイスで入力してください"},
    {"porta", "port", "puerto", "ポート"},
    {"Os dois aparelhos precisam estar no mesmo wi-fi. Os arquivos vão direto de um para o outro: não passam pelo "
     "nosso servidor e nada fica guardado lá. Enquanto esta tela estiver aberta ou o compartilhamento ligado, o outro "
     "aparelho consegue ler e escrever nesta pasta.",
     "Both devices need to be on the same wi-fi. Files go straight from one to the other: they do not pass through "
     "our server and nothing is kept there. While this screen is open or sharing is on, the other device can read "
     "and write in this folder.",
     "Los dos dispositivos deben estar en la misma wi-fi. Los archivos van directo de uno al otro: no pasan por "
     "nuestro servidor y no se guarda nada allí. Mientras esta pantalla esté abierta o el uso compartido esté "
     "activado, el otro dispositivo puede leer y escribir en esta carpeta.",
     "2台のデバイスは同じWi-Fiにつながっている必要があります。ファイルは一方から他方へ直接送られ、私たちのサーバーを通らず、"
     "そこには何も保存されません。この画面が開いているか共有がオンの間、もう一方のデバイスはこのフォルダーを読み書きできます。"},
    {"Deixar ligado", "Leave on", "Dejar activado", "オンのままにする"},
};
RegistroDeTabela registroDoCompartilhando(kLinhasDoCompartilhando);
} // namespace
} // namespace zerezi::textos
