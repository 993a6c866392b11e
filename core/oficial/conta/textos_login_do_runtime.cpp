#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
// clang-format off
constexpr Traducao kLinhasDoLoginDoRuntime[] = {
    {"O Gemini oficial foi aberto. Escolha “Sign in with Google”; ao concluir, volte e toque em Testar.",
     "The official Gemini was opened. Choose “Sign in with Google”; when done, come back and tap Test.",
     "Se abrió el Gemini oficial. Elige “Sign in with Google”; al terminar, vuelve y toca Probar.",
     "公式の Gemini を開きました。「Sign in with Google」を選び、完了したら戻って「テスト」をタップしてください。"},
    {"O Qwen Code foi aberto. Digite /auth e escolha Alibaba ModelStudio e o seu plano; ao concluir, volte e toque em Testar.",
     "Qwen Code was opened. Type /auth and choose Alibaba ModelStudio and your plan; when done, come back and tap Test.",
     "Se abrió Qwen Code. Escribe /auth y elige Alibaba ModelStudio y tu plan; al terminar, vuelve y toca Probar.",
     "Qwen Code を開きました。/auth と入力し、Alibaba ModelStudio とプランを選び、完了したら戻って「テスト」をタップしてください。"},
    {"O Qwen Code foi aberto neste perfil Z.ai. Digite /auth, escolha Third-party Providers e Z.AI; ao concluir, volte e toque em Testar.",
     "Qwen Code was opened in this Z.ai profile. Type /auth, choose Third-party Providers and Z.AI; when done, come back and tap Test.",
     "Se abrió Qwen Code en este perfil de Z.ai. Escribe /auth, elige Third-party Providers y Z.AI; al terminar, vuelve y toca Probar.",
     "この Z.ai プロファイルで Qwen Code を開きました。/auth と入力し、Third-party Providers と Z.AI を選び、完了したら戻って「テスト」をタップしてください。"},
    {"O Qwen Code foi aberto neste perfil DeepSeek. Digite /auth, escolha Third-party Providers e DeepSeek; ao concluir, volte e toque em Testar.",
     "Qwen Code was opened in this DeepSeek profile. Type /auth, choose Third-party Providers and DeepSeek; when done, come back and tap Test.",
     "Se abrió Qwen Code en este perfil de DeepSeek. Escribe /auth, elige Third-party Providers y DeepSeek; al terminar, vuelve y toca Probar.",
     "この DeepSeek プロファイルで Qwen Code を開きました。/auth と入力し、Third-party Providers と DeepSeek を選び、完了したら戻って「テスト」をタップしてください。"},
    {"Nenhum terminal gráfico foi encontrado para abrir o cliente oficial.",
     "No graphical terminal was found to open the official client.",
     "No se encontró ninguna terminal gráfica para abrir el cliente oficial.",
     "公式クライアントを開くグラフィカルなターミナルが見つかりませんでした。"},
    {"O cliente abriu, mas a conta não devolveu uma resposta. Confira assinatura e limite.",
     "The client opened, but the account gave no answer. Check the subscription and the limit.",
     "El cliente abrió, pero la cuenta no devolvió una respuesta. Revisa la suscripción y el límite.",
     "クライアントは起動しましたが、アカウントから応答がありませんでした。サブスクリプションと上限を確認してください。"},
    {"Autenticação oficial aberta no navegador. Ao concluir, volte e toque em Testar.",
     "Official sign-in opened in the browser. When done, come back and tap Test.",
     "Autenticación oficial abierta en el navegador. Al terminar, vuelve y toca Probar.",
     "公式のサインインをブラウザーで開きました。完了したら戻って「テスト」をタップしてください。"},
    {"Conta desconectada deste perfil do Qwen Code no Zerezi.",
     "Account disconnected from this Qwen Code profile in Zerezi.",
     "Cuenta desconectada de este perfil de Qwen Code en Zerezi.",
     "Zerezi のこの Qwen Code プロファイルからアカウントの接続を解除しました。"},
    {"O Gemini oficial foi aberto. Digite /logout para desconectar a conta e depois volte ao Zerezi.",
     "The official Gemini was opened. Type /logout to disconnect the account, then come back to Zerezi.",
     "Se abrió el Gemini oficial. Escribe /logout para desconectar la cuenta y luego vuelve a Zerezi.",
     "公式の Gemini を開きました。/logout と入力してアカウントの接続を解除し、Zerezi に戻ってください。"},
    {"Nos clientes oficiais de código (Codex, Claude Code e outros), o acesso completo passa as opções que desligam as aprovações e o sandbox do próprio cliente.",
     "With the official coding clients (Codex, Claude Code and others), full access passes the options that turn off the client's own approvals and sandbox.",
     "En los clientes oficiales de código (Codex, Claude Code y otros), el acceso completo pasa las opciones que desactivan las aprobaciones y el sandbox del propio cliente.",
     "公式のコーディングクライアント (Codex、Claude Code など) では、フルアクセスはクライアント自身の承認とサンドボックスを無効にするオプションを渡します。"},
    {"Ferramenta de arquivo fora do escopo.", "File tool out of scope.", "Herramienta de archivo fuera del alcance.", "範囲外のファイルツールです。"},
    {"A proteção de arquivos está incompleta.", "File protection is incomplete.", "La protección de archivos está incompleta.", "ファイル保護が不完全です。"},
    {"Este cliente não oferece aprovação de arquivos pelo aplicativo. Escolha um cliente compatível antes de gravar.",
     "This client offers no file approval through the app. Choose a compatible client before writing.",
     "Este cliente no ofrece aprobación de archivos por la aplicación. Elige un cliente compatible antes de guardar.",
     "このクライアントはアプリによるファイル承認に対応していません。書き込む前に対応するクライアントを選んでください。"},
};
// clang-format on
RegistroDeTabela registroDoLoginDoRuntime(kLinhasDoLoginDoRuntime);
} // namespace
} // namespace zerezi::textos
