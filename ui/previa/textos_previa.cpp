#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Prévia", "Preview", "Vista previa", "プレビュー"},
    {"Navegador do Zerezi", "Zerezi browser", "Navegador de Zerezi", "Zerezi ブラウザー"},
    {"O arquivo não existe ainda", "The file does not exist yet", "El archivo aún no existe", "ファイルはまだ存在しません"},
    {"A prévia do Linux precisa do WebKitGTK. Instale libwebkit2gtk-4.1-0 ou escolha outro navegador.",
     "The Linux preview needs WebKitGTK. Install libwebkit2gtk-4.1-0 or choose another browser.",
     "La vista previa de Linux necesita WebKitGTK. Instala libwebkit2gtk-4.1-0 o elige otro navegador.",
     "Linux のプレビューには WebKitGTK が必要です。libwebkit2gtk-4.1-0 をインストールするか、別のブラウザーを選んでください。"},
    {"A prévia embutida não abriu neste aparelho. Dá para abrir no seu navegador do mesmo jeito.",
     "The built-in preview did not open on this device. You can still open it in your browser.",
     "La vista previa integrada no se abrió en este dispositivo. Puedes abrirla igualmente en tu navegador.",
     "内蔵プレビューはこのデバイスで開けませんでした。ブラウザーでは同じように開けます。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
