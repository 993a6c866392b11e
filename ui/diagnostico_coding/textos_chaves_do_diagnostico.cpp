#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kChavesDoDiagnostico[] = {
    {"Proteger segredos em APIs externas", "Protect secrets in external APIs", "Proteger secretos en APIs externas",
     "外部 API で秘密情報を保護"},
    {"Chaves, tokens e senhas são substituídos antes de cada rodada enviada a uma API configurada por você. O "
     "histórico local continua intacto.",
     "Keys, tokens and passwords are replaced before each round sent to an API you configured. The local history "
     "stays intact.",
     "Las claves, tokens y contraseñas se sustituyen antes de cada ronda enviada a una API configurada por ti. El "
     "historial local queda intacto.",
     "あなたが設定した API に送る各ラウンドの前に、キー、トークン、パスワードが置き換えられます。ローカルの履歴はそのままです。"},
    {"Compartilhar dados anônimos de confiabilidade", "Share anonymous reliability data",
     "Compartir datos anónimos de fiabilidad", "匿名の信頼性データを共有"},
    {"Desligado por padrão. Envia somente contagens, duração, plataforma, versão e família do motor para melhorar o "
     "Zerezi. Nunca envia prompt, código, arquivos, caminhos, saída, e-mail ou id da conversa.",
     "Off by default. Sends only counts, duration, platform, version and engine family to improve Zerezi. Never sends "
     "prompts, code, files, paths, output, e-mail or the conversation id.",
     "Desactivado por defecto. Envía solo recuentos, duración, plataforma, versión y familia del motor para mejorar "
     "Zerezi. Nunca envía prompt, código, archivos, rutas, salida, correo ni id de la conversación.",
     "既定ではオフです。Zerezi の改善のため、件数、所要時間、プラットフォーム、バージョン、エンジンの系統だけを送ります。プロンプト、コード、ファイル、パス、出力、メール、会話 ID は決して送りません。"},
    {"Ligado: aprove as edições pelas ferramentas de arquivo; comandos de terminal ficam indisponíveis para a IA. "
     "Desligado: gravar e deixar revisar.",
     "On: approve edits through the file tools; terminal commands are unavailable to the AI. Off: write and leave for "
     "review.",
     "Activado: aprueba las ediciones con las herramientas de archivo; los comandos de terminal no están disponibles "
     "para la IA. Desactivado: grabar y dejar para revisar.",
     "オン: ファイルツールによる編集を承認します。AI はターミナルコマンドを使えません。オフ: 書き込んでからレビューします。"},
    {"Editar em área isolada segura", "Edit in a safe isolated area", "Editar en un área aislada segura",
     "安全な隔離領域で編集"},
    {"Desligado por padrão: a IA escreve direto no projeto, e o que ela cria aparece na pasta na hora. Ligue para "
     "ela trabalhar numa cópia privada, que só é promovida ao projeto depois da verificação final — mais seguro "
     "contra execução interrompida, mas o arquivo demora a aparecer.",
     "Off by default: the AI writes straight into the project, and what it creates shows in the folder at once. Turn "
     "it on to have it work in a private copy that reaches the project only after the final check — safer against an "
     "interrupted run, but files take longer to appear.",
     "Desactivado por defecto: la IA escribe directamente en el proyecto y lo que crea aparece en la carpeta al "
     "momento. Actívalo para que trabaje en una copia privada que solo pasa al proyecto tras la verificación final: "
     "más seguro ante una ejecución interrumpida, pero el archivo tarda en aparecer.",
     "既定ではオフ: AI はプロジェクトに直接書き込み、作成したものはすぐフォルダーに現れます。オンにすると非公開のコピーで作業し、最終確認の後にだけプロジェクトへ反映されます。中断に強くなりますが、ファイルが現れるまで時間がかかります。"},
    {"Editar diretamente no projeto?", "Edit the project directly?", "¿Editar directamente en el proyecto?",
     "プロジェクトを直接編集しますか?"},
    {"A edição direta remove a barreira entre a IA e os arquivos reais durante a execução. Você perde o isolamento "
     "da worktree/cofre e reduz a proteção contra falhas, conflitos e interrupções. O checkpoint continua ativo.",
     "Direct editing removes the barrier between the AI and the real files during the run. You lose the "
     "worktree/vault isolation and reduce the protection against failures, conflicts and interruptions. The "
     "checkpoint stays active.",
     "La edición directa elimina la barrera entre la IA y los archivos reales durante la ejecución. Pierdes el "
     "aislamiento del worktree/cofre y reduces la protección contra fallos, conflictos e interrupciones. El "
     "checkpoint sigue activo.",
     "直接編集では、実行中の AI と実際のファイルの間の壁がなくなります。worktree/保管庫の隔離が失われ、失敗、競合、中断への保護が弱まります。チェックポイントは有効なままです。"},
    {"Manter modo seguro", "Keep safe mode", "Mantener modo seguro", "安全モードのままにする"},
    {"Usar edição direta", "Use direct editing", "Usar edición directa", "直接編集を使う"},
};
RegistroDeTabela registroDasChaves(kChavesDoDiagnostico);
} // namespace
} // namespace zerezi::textos
