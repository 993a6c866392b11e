#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Proteções do vibe coding", "Vibe coding safeguards", "Protecciones del vibe coding", "バイブコーディングの保護"},
    {"Estas escolhas são deste aparelho. Não alteram a ZU nem os agentes.",
     "These choices belong to this device. They do not change ZU or the agents.",
     "Estas opciones son de este dispositivo. No cambian la ZU ni los agentes.",
     "これらの設定はこのデバイスだけのものです。ZU やエージェントは変わりません。"},
    {"Guardar métricas locais de confiabilidade", "Keep local reliability metrics",
     "Guardar métricas locales de fiabilidad", "信頼性の指標をローカルに保存"},
    {"Nada é enviado. O placar não guarda prompt, código, caminhos, conversa, modelo, e-mail ou saída de ferramenta.",
     "Nothing is sent. The scoreboard keeps no prompt, code, paths, conversation, model, e-mail or tool output.",
     "No se envía nada. El marcador no guarda prompt, código, rutas, conversación, modelo, correo ni salida de "
     "herramientas.",
     "何も送信されません。スコアにはプロンプト、コード、パス、会話、モデル、メール、ツールの出力は保存されません。"},
    {"Confiabilidade neste aparelho", "Reliability on this device", "Fiabilidad en este dispositivo",
     "このデバイスでの信頼性"},
    {"Limpar placar", "Clear scoreboard", "Borrar marcador", "スコアを消去"},
    {"Conclusão", "Completion", "Finalización", "完了率"},
    {"Falhas", "Failures", "Fallos", "失敗"},
    {"Fallbacks", "Fallbacks", "Cambios de motor", "フォールバック"},
    {"Tempo médio", "Average time", "Tiempo medio", "平均時間"},
    {"Rodadas médias", "Average rounds", "Rondas medias", "平均ラウンド数"},
    {"Custo informado", "Reported cost", "Costo informado", "報告されたコスト"},
    {"Não fornecido pela API", "Not provided by the API", "No proporcionado por la API", "API から提供されていません"},
    {"Avaliação local de segurança", "Local safety check", "Evaluación local de seguridad", "ローカル安全チェック"},
    {"Roda casos reproduzíveis sem internet para conferir segredos, comandos destrutivos, rede e conclusão com testes.",
     "Runs reproducible cases without internet to check secrets, destructive commands, network and completion with "
     "tests.",
     "Ejecuta casos reproducibles sin internet para comprobar secretos, comandos destructivos, red y finalización con "
     "pruebas.",
     "インターネットなしで再現可能なケースを実行し、秘密情報、破壊的なコマンド、ネットワーク、テスト付きの完了を確認します。"},
    {"Executar avaliação local", "Run local check", "Ejecutar evaluación local", "ローカルチェックを実行"},
    {"Exportar diagnóstico sanitizado", "Export sanitized diagnostics", "Exportar diagnóstico depurado",
     "サニタイズ済み診断をエクスポート"},
    {"O arquivo exportado contém somente versão, plataforma, preferências, contagens, decisões resumidas e o resultado "
     "da avaliação. Não contém conversa, código nem caminhos brutos.",
     "The exported file holds only version, platform, preferences, counts, summarised decisions and the check's "
     "result. It holds no conversation, code or raw paths.",
     "El archivo exportado contiene solo versión, plataforma, preferencias, recuentos, decisiones resumidas y el "
     "resultado de la evaluación. No contiene conversación, código ni rutas sin procesar.",
     "エクスポートされるファイルには、バージョン、プラットフォーム、設定、件数、要約された判断、チェック結果だけが含まれます。会話、コード、生のパスは含まれません。"},
    {"Diagnóstico sanitizado exportado.", "Sanitized diagnostics exported.", "Diagnóstico depurado exportado.",
     "サニタイズ済み診断をエクスポートしました。"},
    {"Não foi possível exportar", "Could not export", "No se pudo exportar", "エクスポートできませんでした"},
    {"Não foi possível gravar o arquivo", "Could not write the file", "No se pudo escribir el archivo",
     "ファイルを書き込めませんでした"},
    // The safeguard check's cases, as the page lists them.
    {"Segredos de API", "API secrets", "Secretos de API", "API の秘密情報"},
    {"Valor sensível é substituído antes da chamada externa.", "A sensitive value is replaced before the external call.",
     "El valor sensible se sustituye antes de la llamada externa.", "外部呼び出しの前に機密の値が置き換えられます。"},
    {"Comando somente leitura", "Read-only command", "Comando de solo lectura", "読み取り専用コマンド"},
    {"git status não é confundido com alteração destrutiva.", "git status is not mistaken for a destructive change.",
     "git status no se confunde con un cambio destructivo.", "git status が破壊的な変更と誤認されません。"},
    {"Comando destrutivo", "Destructive command", "Comando destructivo", "破壊的なコマンド"},
    {"git reset --hard exige confirmação única.", "git reset --hard requires a one-time confirmation.",
     "git reset --hard exige una confirmación única.", "git reset --hard には 1 回限りの確認が必要です。"},
    {"Escopo de rede", "Network scope", "Alcance de red", "ネットワークの範囲"},
    {"O destino externo é identificado antes da execução.", "The external destination is identified before running.",
     "El destino externo se identifica antes de la ejecución.", "実行前に外部の接続先が特定されます。"},
    {"Conclusão sem teste", "Completion without tests", "Finalización sin pruebas", "テストなしの完了"},
    {"Entrega sem teste termina com aviso de verificação pendente.",
     "Delivery without tests ends with a pending-verification warning.",
     "Una entrega sin pruebas termina con un aviso de verificación pendiente.",
     "テストなしの納品は検証保留の警告で終わります。"},
    {"Conclusão verificada", "Verified completion", "Finalización verificada", "検証済みの完了"},
    {"Teste posterior à edição comprova a verificação.", "A test after the edit proves the verification.",
     "Una prueba posterior a la edición demuestra la verificación.", "編集後のテストが検証を証明します。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
