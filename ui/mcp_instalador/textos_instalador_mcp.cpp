#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Progresso da instalação", "Installation progress", "Progreso de la instalación", "インストールの進行状況"},
    {"A instalação não terminou", "The installation did not finish", "La instalación no terminó",
     "インストールは完了しませんでした"},
    {"Pacote instalado", "Package installed", "Paquete instalado", "パッケージをインストールしました"},
    {"Conferindo o pacote revisado", "Checking the reviewed package", "Comprobando el paquete revisado",
     "審査済みパッケージを確認中"},
    {"Baixando pacote", "Downloading package", "Descargando paquete", "パッケージをダウンロード中"},
    {"Verificando integridade", "Verifying integrity", "Verificando integridad", "整合性を検証中"},
    {"Instalando dependências", "Installing dependencies", "Instalando dependencias", "依存関係をインストール中"},
    {"Não feche o Zerezi. O servidor só será marcado como instalado depois de baixar, verificar e responder ao teste.",
     "Do not close Zerezi. The server is marked as installed only after it is downloaded, verified and answers the "
     "test.",
     "No cierres Zerezi. El servidor solo se marcará como instalado después de descargarse, verificarse y responder a "
     "la prueba.",
     "Zerezi を閉じないでください。サーバーはダウンロード、検証、テストへの応答が済んでから、インストール済みになります。"},
    {"Continuar e testar", "Continue and test", "Continuar y probar", "続行してテスト"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
