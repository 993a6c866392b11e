// Main table: every Portuguese text the interface shows, by exact source text.
// Placeholders in braces stay as they are, in the order each language needs.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhas[] = {
    // Language menu and conversations
    {"Como o aparelho", "Same as device", "Como el dispositivo", "デバイスの設定に合わせる"},
    {"Nova conversa", "New conversation", "Nueva conversación", "新しい会話"},
    {"Em pausa", "Paused", "En pausa", "一時停止中"},
    {"Fila de prompts", "Prompt queue", "Cola de prompts", "プロンプトキュー"},
    {"Estado observado após comando", "State observed after command", "Estado observado después del comando",
     "コマンド実行後に確認された状態"},
    {"Parte {atual} de {total}", "Part {atual} of {total}", "Parte {atual} de {total}",
     "{total} ページ中 {atual} ページ"},

    // Hints of the provider presets
    {"Usa a assinatura conectada no cliente oficial Codex.",
     "Uses the subscription signed in to the official Codex client.",
     "Usa la suscripción conectada en el cliente oficial de Codex.",
     "公式 Codex クライアントで接続済みのサブスクリプションを使います。"},
    {"Usa a assinatura conectada no cliente oficial Claude Code.",
     "Uses the subscription signed in to the official Claude Code client.",
     "Usa la suscripción conectada en el cliente oficial de Claude Code.",
     "公式 Claude Code クライアントで接続済みのサブスクリプションを使います。"},
    {"Usa a conta Google conectada no Gemini CLI oficial.",
     "Uses the Google account signed in to the official Gemini CLI.",
     "Usa la cuenta de Google conectada en el Gemini CLI oficial.",
     "公式 Gemini CLI で接続済みの Google アカウントを使います。"},
    {"Usa a assinatura da conta autenticada no GitHub Copilot CLI.",
     "Uses the subscription of the account signed in to the GitHub Copilot CLI.",
     "Usa la suscripción de la cuenta autenticada en GitHub Copilot CLI.",
     "GitHub Copilot CLI で認証済みのアカウントのサブスクリプションを使います。"},
    {"Usa o Coding Plan ou a chave da Alibaba configurados no Qwen Code oficial.",
     "Uses the Coding Plan or the Alibaba key set up in the official Qwen Code.",
     "Usa el Coding Plan o la clave de Alibaba configurados en el Qwen Code oficial.",
     "公式 Qwen Code に設定された Coding Plan または Alibaba のキーを使います。"},
    {"Usa a conta Z.ai configurada como provedor oficial de terceiros no Qwen Code.",
     "Uses the Z.ai account set up as an official third-party provider in Qwen Code.",
     "Usa la cuenta de Z.ai configurada como proveedor oficial de terceros en Qwen Code.",
     "Qwen Code に公式サードパーティプロバイダーとして設定された Z.ai アカウントを使います。"},
    {"Usa a conta DeepSeek configurada como provedor oficial de terceiros no Qwen Code.",
     "Uses the DeepSeek account set up as an official third-party provider in Qwen Code.",
     "Usa la cuenta de DeepSeek configurada como proveedor oficial de terceros en Qwen Code.",
     "Qwen Code に公式サードパーティプロバイダーとして設定された DeepSeek アカウントを使います。"},
    {"Usa a conta Meta conectada no cliente oficial Muse Code.",
     "Uses the Meta account signed in to the official Muse Code client.",
     "Usa la cuenta de Meta conectada en el cliente oficial de Muse Code.",
     "公式 Muse Code クライアントで接続済みの Meta アカウントを使います。"},
    {"Provedor sugerido. Crie a conta e use sua chave pessoal.",
     "Suggested provider. Create your account and use your personal key.",
     "Proveedor sugerido. Crea la cuenta y usa tu clave personal.",
     "おすすめのプロバイダーです。アカウントを作成して個人用キーを使ってください。"},
    {"Compatível com OpenAI.", "OpenAI compatible.", "Compatible con OpenAI.", "OpenAI 互換です。"},
    {"Use sua própria chave da Meta Model API, criada em llama.developer.meta.com. O uso é cobrado na sua conta.",
     "Use your own Meta Model API key, created at llama.developer.meta.com. Usage is billed to your account.",
     "Usa tu propia clave de la Meta Model API, creada en llama.developer.meta.com. El uso se cobra en tu cuenta.",
     "llama.developer.meta.com で作成したご自身の Meta Model API キーを使ってください。利用料金はご自身のアカウントに請求されます。"},
    {"Modelos do Ollama rodando neste computador.", "Ollama models running on this computer.",
     "Modelos de Ollama que se ejecutan en este equipo.", "このコンピューターで動作している Ollama のモデルです。"},
    {"Servidor local compatível com OpenAI do LM Studio.", "LM Studio's local OpenAI-compatible server.",
     "Servidor local de LM Studio compatible con OpenAI.", "LM Studio の OpenAI 互換ローカルサーバーです。"},
    {"Servidor local do llama.cpp em modo OpenAI.", "llama.cpp local server in OpenAI mode.",
     "Servidor local de llama.cpp en modo OpenAI.", "OpenAI モードで動作する llama.cpp のローカルサーバーです。"},
    {"Qualquer endpoint /v1/chat/completions.", "Any /v1/chat/completions endpoint.",
     "Cualquier endpoint /v1/chat/completions.", "任意の /v1/chat/completions エンドポイントです。"},
    // Failures of the chat database that reach the screen
    {"Pasta de suporte do aplicativo indisponível para o banco de conversas.",
     "The application support folder is unavailable for the conversation database.",
     "La carpeta de soporte de la aplicación no está disponible para la base de datos de conversaciones.",
     "会話データベース用のアプリケーションサポートフォルダーを利用できません。"},
    {"O banco de conversas já está aberto para escrita por outra instância do aplicativo neste computador. "
     "Feche a outra janela principal e tente de novo.",
     "The conversation database is already open for writing by another instance of the application on this "
     "computer. Close the other main window and try again.",
     "La base de datos de conversaciones ya está abierta para escritura por otra instancia de la aplicación en este "
     "equipo. Cierra la otra ventana principal e inténtalo de nuevo.",
     "会話データベースは、このコンピューター上の別のアプリケーションインスタンスによって書き込み用に開かれています。"
     "もう一方のメインウィンドウを閉じてから、もう一度お試しください。"},
    {"Uma conversa não se junta com ela mesma", "A conversation cannot be merged with itself",
     "Una conversación no se puede unir consigo misma", "会話をそれ自身と結合することはできません"},
    {"Mensagem de outra conversa na junção", "Message from another conversation in the merge",
     "Mensaje de otra conversación en la unión", "結合に別の会話のメッセージが含まれています"},
    {"Compactação inválida.", "Invalid compaction.", "Compactación no válida.", "無効な圧縮です。"},
    {"Isso mudou em outro aparelho agora há pouco. Tente de novo.",
     "This was just changed on another device. Try again.",
     "Esto acaba de cambiar en otro dispositivo. Inténtalo de nuevo.",
     "これは少し前に別のデバイスで変更されました。もう一度お試しください。"},
    {"A identidade mudou durante a compactação.", "The identity changed during compaction.",
     "La identidad cambió durante la compactación.", "圧縮中に ID が変更されました。"},
    {"A conversa mudou durante a compactação.", "The conversation changed during compaction.",
     "La conversación cambió durante la compactación.", "圧縮中に会話が変更されました。"},
    {"O histórico mudou durante a compactação.", "The history changed during compaction.",
     "El historial cambió durante la compactación.", "圧縮中に履歴が変更されました。"},
};

} // namespace

std::span<const Traducao> tabelaPrincipal() { return kLinhas; }

} // namespace zerezi::textos
