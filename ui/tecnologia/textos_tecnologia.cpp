#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Como o Zerezi funciona", "How Zerezi works", "Cómo funciona Zerezi", "Zerezi の仕組み"},
    {"Tecnologia, dados locais, nuvem e integrações desta versão.",
     "Technology, local data, cloud and integrations of this version.",
     "Tecnología, datos locales, nube e integraciones de esta versión.",
     "このバージョンの技術、ローカルデータ、クラウド、連携。"},
    {"Zerezi para", "Zerezi for", "Zerezi para", "Zerezi 対応:"},
    {"runtime, integrações e limites reais desta instalação", "runtime, integrations and real limits of this install",
     "runtime, integraciones y límites reales de esta instalación", "このインストールのランタイム、連携、実際の制限"},
    {"Executando neste aparelho", "Running on this device", "Ejecutándose en este dispositivo", "このデバイスで実行中"},
    {"Limites reais", "Real limits", "Límites reales", "実際の制限"},
    {"Runtime", "Runtime", "Runtime", "ランタイム"},
    {"Pode estar atrasado", "May lag behind", "Puede estar atrasado", "遅れている場合があります"},
    {"Planejado", "Planned", "Planeado", "予定"},
    {"Canal obrigatório", "Required channel", "Canal obligatorio", "必須チャネル"},
    {"Canal Apple opcional", "Optional Apple channel", "Canal Apple opcional", "任意の Apple チャネル"},
    {"Canal Web", "Web channel", "Canal web", "Web チャネル"},
    {"macOS e iOS são canais opcionais e podem ficar em uma versão anterior sem builder Apple. Isso não bloqueia "
     "Android, Windows e Linux.",
     "macOS and iOS are optional channels and may stay on an earlier version without an Apple builder. This does not "
     "block Android, Windows and Linux.",
     "macOS e iOS son canales opcionales y pueden quedarse en una versión anterior sin builder de Apple. Esto no "
     "bloquea Android, Windows ni Linux.",
     "macOS と iOS は任意のチャネルで、Apple のビルダーがないと前のバージョンのままになることがあります。Android、Windows、Linux には影響しません。"},
    {"Plataformas e disponibilidade", "Platforms and availability", "Plataformas y disponibilidad",
     "プラットフォームと提供状況"},
    {"A mesma conta pode acompanhar o trabalho em vários aparelhos, mas cada plataforma conserva seus próprios "
     "limites.",
     "The same account can follow the work on several devices, but each platform keeps its own limits.",
     "La misma cuenta puede seguir el trabajo en varios dispositivos, pero cada plataforma conserva sus propios "
     "límites.",
     "同じアカウントで複数のデバイスの作業を追えますが、各プラットフォームには独自の制限があります。"},
    {"A interface é compilada antecipadamente para Android, com uma ponte nativa e o SDK do Android para "
     "notificações, atualizações, trabalho em segundo plano e acessibilidade.",
     "The interface is compiled ahead of time for Android, with a native bridge and the Android SDK for "
     "notifications, updates, background work and accessibility.",
     "La interfaz se compila por adelantado para Android, con un puente nativo y el SDK de Android para "
     "notificaciones, actualizaciones, trabajo en segundo plano y accesibilidad.",
     "インターフェースは Android 向けに事前コンパイルされ、通知、更新、バックグラウンド処理、アクセシビリティにはネイティブブリッジと Android SDK を使います。"},
    {"Não executa CLI nem terminal de desktop. Pastas, comandos e ferramentas incompatíveis exigem um Ruvo, remote "
     "ou executor pareado.",
     "Runs no CLI or desktop terminal. Folders, commands and incompatible tools need a paired Ruvo, remote or "
     "executor.",
     "No ejecuta CLI ni terminal de escritorio. Carpetas, comandos y herramientas incompatibles requieren un Ruvo, "
     "remote o ejecutor emparejado.",
     "CLI やデスクトップのターミナルは動きません。フォルダー、コマンド、非対応のツールにはペアリングした Ruvo、remote、実行環境が必要です。"},
    {"A interface é compilada antecipadamente para Windows, com um host nativo na API do Windows, PowerShell ou "
     "CMD, e o WebView2 instalado sob demanda para o navegador integrado.",
     "The interface is compiled ahead of time for Windows, with a native host on the Windows API, PowerShell or CMD, "
     "and WebView2 installed on demand for the in-app browser.",
     "La interfaz se compila por adelantado para Windows, con un host nativo sobre la API de Windows, PowerShell o "
     "CMD, y WebView2 instalado bajo demanda para el navegador integrado.",
     "インターフェースは Windows 向けに事前コンパイルされ、Windows API 上のネイティブホスト、PowerShell または CMD を使い、内蔵ブラウザー用の WebView2 は必要に応じてインストールされます。"},
    {"Terminal, Git, SSH e pastas locais dependem das permissões e dos runtimes instalados. Quando faltar WebView2, o "
     "Zerezi deve oferecer a instalação em vez de fingir uma prévia.",
     "Terminal, Git, SSH and local folders depend on the permissions and installed runtimes. When WebView2 is "
     "missing, Zerezi should offer to install it instead of faking a preview.",
     "Terminal, Git, SSH y carpetas locales dependen de los permisos y de los runtimes instalados. Cuando falte "
     "WebView2, Zerezi debe ofrecer la instalación en lugar de fingir una vista previa.",
     "ターミナル、Git、SSH、ローカルフォルダーは権限とインストール済みのランタイムに依存します。WebView2 がない場合、Zerezi はプレビューを装わずにインストールを提案します。"},
    {"A interface é compilada antecipadamente para Linux, com um host nativo de desktop, o shell do sistema e o "
     "cofre de segredos do desktop pela libsecret.",
     "The interface is compiled ahead of time for Linux, with a native desktop host, the system shell and the "
     "desktop's secret store through libsecret.",
     "La interfaz se compila por adelantado para Linux, con un host nativo de escritorio, el shell del sistema y el "
     "almacén de secretos del escritorio mediante libsecret.",
     "インターフェースは Linux 向けに事前コンパイルされ、ネイティブのデスクトップホスト、システムのシェル、libsecret によるデスクトップの秘密情報ストアを使います。"},
    {"Terminal, Git, SSH, navegador e servidores de linguagem dependem dos pacotes realmente instalados na "
     "distribuição.",
     "Terminal, Git, SSH, browser and language servers depend on the packages actually installed in the "
     "distribution.",
     "Terminal, Git, SSH, navegador y servidores de lenguaje dependen de los paquetes realmente instalados en la "
     "distribución.",
     "ターミナル、Git、SSH、ブラウザー、言語サーバーは、ディストリビューションに実際にインストールされたパッケージに依存します。"},
    {"A interface é compilada antecipadamente para macOS, com um host nativo no framework de aplicativos do sistema "
     "e segredos guardados no Keychain.",
     "The interface is compiled ahead of time for macOS, with a native host on the system's application framework "
     "and secrets kept in the Keychain.",
     "La interfaz se compila por adelantado para macOS, con un host nativo sobre el framework de aplicaciones del "
     "sistema y secretos guardados en el Keychain.",
     "インターフェースは macOS 向けに事前コンパイルされ、システムのアプリケーションフレームワーク上のネイティブホストを使い、秘密情報はキーチェーンに保存されます。"},
    {"Recursos locais dependem das permissões do macOS. O canal pode permanecer em uma versão anterior quando não "
     "houver builder Apple disponível.",
     "Local features depend on macOS permissions. The channel may stay on an earlier version when no Apple builder "
     "is available.",
     "Los recursos locales dependen de los permisos de macOS. El canal puede quedarse en una versión anterior cuando "
     "no haya builder de Apple disponible.",
     "ローカル機能は macOS の権限に依存します。Apple のビルダーがない場合、チャネルは前のバージョンのままになることがあります。"},
    {"A interface é compilada antecipadamente para iOS, com um host nativo e o SDK do iOS. O aplicativo é "
     "distribuído pela loja de aplicativos da plataforma.",
     "The interface is compiled ahead of time for iOS, with a native host and the iOS SDK. The application is "
     "distributed through the platform's app store.",
     "La interfaz se compila por adelantado para iOS, con un host nativo y el SDK de iOS. La aplicación se "
     "distribuye por la tienda de aplicaciones de la plataforma.",
     "インターフェースは iOS 向けに事前コンパイルされ、ネイティブホストと iOS SDK を使います。アプリはプラットフォームのアプリストアで配布されます。"},
    {"Não executa CLI nem terminal de desktop. O canal pode permanecer em uma versão anterior quando não houver "
     "builder Apple disponível.",
     "Runs no CLI or desktop terminal. The channel may stay on an earlier version when no Apple builder is "
     "available.",
     "No ejecuta CLI ni terminal de escritorio. El canal puede quedarse en una versión anterior cuando no haya "
     "builder de Apple disponible.",
     "CLI やデスクトップのターミナルは動きません。Apple のビルダーがない場合、チャネルは前のバージョンのままになることがあります。"},
    {"Uma interface web feita com uma biblioteca de interface e seu framework de aplicativos roda no navegador e "
     "alcança os serviços do produto por HTTPS e streaming.",
     "A web interface built with a UI library and its application framework runs in the browser and reaches the "
     "product's services over HTTPS and streaming.",
     "Una interfaz web hecha con una biblioteca de interfaz y su framework de aplicaciones se ejecuta en el navegador "
     "y llega a los servicios del producto por HTTPS y streaming.",
     "UI ライブラリとそのアプリケーションフレームワークで作られた Web インターフェースはブラウザーで動き、HTTPS とストリーミングで製品のサービスに接続します。"},
    {"O navegador não executa terminal nem acessa pastas locais diretamente. Código e arquivos são controlados por "
     "um Ruvo, remote ou executor pareado.",
     "The browser runs no terminal and reaches no local folders directly. Code and files are handled by a paired "
     "Ruvo, remote or executor.",
     "El navegador no ejecuta terminal ni accede a carpetas locales directamente. El código y los archivos los "
     "controla un Ruvo, remote o ejecutor emparejado.",
     "ブラウザーはターミナルを動かさず、ローカルフォルダーにも直接アクセスしません。コードとファイルはペアリングした Ruvo、remote、実行環境が扱います。"},
    {"Dados no aparelho", "Data on the device", "Datos en el dispositivo", "デバイス上のデータ"},
    {"Conversas, projetos, tarefas e índices locais usam SQLite nos aplicativos instalados. Preferências ficam no "
     "aparelho e segredos compatíveis ficam no cofre protegido do sistema. Escritas críticas usam checkpoint, cópia "
     "de segurança e recuperação para reduzir perda após falha ou desligamento.",
     "Conversations, projects, tasks and local indexes use SQLite in the installed apps. Preferences stay on the "
     "device and supported secrets stay in the system's protected vault. Critical writes use checkpoints, backups "
     "and recovery to reduce loss after a failure or shutdown.",
     "Conversaciones, proyectos, tareas e índices locales usan SQLite en las aplicaciones instaladas. Las "
     "preferencias quedan en el dispositivo y los secretos compatibles en el almacén protegido del sistema. Las "
     "escrituras críticas usan checkpoint, copia de seguridad y recuperación para reducir pérdidas tras un fallo o "
     "apagado.",
     "会話、プロジェクト、タスク、ローカルのインデックスはインストール済みアプリで SQLite を使います。設定はデバイスに、対応する秘密情報はシステムの保護された保管庫に残ります。重要な書き込みはチェックポイント、バックアップ、復旧で障害や電源断による損失を減らします。"},
    {"cofre do sistema", "system vault", "almacén del sistema", "システム保管庫"},
    {"backup local", "local backup", "copia local", "ローカルバックアップ"},
    {"Conta e nuvem", "Account and cloud", "Cuenta y nube", "アカウントとクラウド"},
    {"Sem entrar, o conteúdo permanece neste aparelho. Com uma conta, o Zerezi sincroniza por HTTPS o histórico e "
     "as configurações compatíveis. Projetos locais continuam pertencendo ao computador que possui a pasta; a nuvem "
     "sincroniza a referência e a conversa, não inventa uma cópia da pasta.",
     "Without signing in, content stays on this device. With an account, Zerezi syncs the history and supported "
     "settings over HTTPS. Local projects still belong to the computer that has the folder; the cloud syncs the "
     "reference and the conversation, it does not make up a copy of the folder.",
     "Sin iniciar sesión, el contenido permanece en este dispositivo. Con una cuenta, Zerezi sincroniza por HTTPS "
     "el historial y los ajustes compatibles. Los proyectos locales siguen perteneciendo a la computadora que tiene "
     "la carpeta; la nube sincroniza la referencia y la conversación, no inventa una copia de la carpeta.",
     "サインインしなければ内容はこのデバイスに残ります。アカウントがあると、Zerezi は履歴と対応する設定を HTTPS で同期します。ローカルプロジェクトはフォルダーを持つコンピューターのものであり、クラウドは参照と会話を同期するだけで、フォルダーのコピーは作りません。"},
    {"sincronização opcional", "optional sync", "sincronización opcional", "任意の同期"},
    {"local primeiro", "local first", "local primero", "ローカル優先"},
    {"Modelos e ferramentas", "Models and tools", "Modelos y herramientas", "モデルとツール"},
    {"As mensagens podem usar o provedor Zerezi ou um provedor escolhido por você. O aplicativo coordena streaming, "
     "ferramentas, MCP, arquivos e permissões; o processamento da IA acontece no motor selecionado. O Zerezi não "
     "afirma que um modelo é local quando ele está na nuvem.",
     "Messages can use the Zerezi provider or a provider you choose. The app coordinates streaming, tools, MCP, "
     "files and permissions; the AI processing happens in the selected engine. Zerezi does not claim a model is "
     "local when it is in the cloud.",
     "Los mensajes pueden usar el proveedor Zerezi o uno elegido por ti. La aplicación coordina streaming, "
     "herramientas, MCP, archivos y permisos; el procesamiento de la IA ocurre en el motor seleccionado. Zerezi no "
     "afirma que un modelo es local cuando está en la nube.",
     "メッセージには Zerezi のプロバイダーか、あなたが選んだプロバイダーを使えます。アプリはストリーミング、ツール、MCP、ファイル、権限を調整し、AI の処理は選んだエンジンで行われます。Zerezi はクラウドにあるモデルをローカルだとは言いません。"},
    {"provedores", "providers", "proveedores", "プロバイダー"},
    {"Missões longas e recuperação", "Long missions and recovery", "Misiones largas y recuperación",
     "長いミッションと復旧"},
    {"No modo Código, cada conversa mantém fila, executor e checkpoint próprios. Comandos demorados continuam como "
     "tarefas recuperáveis e uma retomada parte do último estado confirmado para não repetir alterações.",
     "In Code mode, each conversation keeps its own queue, executor and checkpoint. Long commands go on as "
     "recoverable tasks and a resume starts from the last confirmed state so changes are not repeated.",
     "En el modo Código, cada conversación mantiene su propia cola, ejecutor y checkpoint. Los comandos largos "
     "siguen como tareas recuperables y una reanudación parte del último estado confirmado para no repetir cambios.",
     "コードモードでは、会話ごとにキュー、実行環境、チェックポイントを持ちます。時間のかかるコマンドは復旧可能なタスクとして続き、再開は最後に確定した状態から始まるので変更は繰り返されません。"},
    {"checkpoint durável", "durable checkpoint", "checkpoint duradero", "永続チェックポイント"},
    {"processos filhos", "child processes", "procesos hijos", "子プロセス"},
    {"retomada segura", "safe resume", "reanudación segura", "安全な再開"},
    {"CLI, IDE e servidores de linguagem", "CLI, IDE and language servers", "CLI, IDE y servidores de lenguaje",
     "CLI、IDE、言語サーバー"},
    {"No Windows, Linux e macOS, o Zerezi inclui um CLI headless com contrato JSON Lines versionado para CI e "
     "extensões de editor. Diagnósticos, símbolos, referências e prévia de renomeação usam apenas servidores de "
     "linguagem realmente instalados. Android e Web não executam esse CLI; o Web controla um Ruvo ou remote pareado.",
     "On Windows, Linux and macOS, Zerezi includes a headless CLI with a versioned JSON Lines contract for CI and "
     "editor extensions. Diagnostics, symbols, references and rename previews use only language servers that are "
     "really installed. Android and Web do not run this CLI; Web controls a paired Ruvo or remote.",
     "En Windows, Linux y macOS, Zerezi incluye un CLI headless con contrato JSON Lines versionado para CI y "
     "extensiones de editor. Diagnósticos, símbolos, referencias y vista previa de renombrado usan solo servidores "
     "de lenguaje realmente instalados. Android y Web no ejecutan ese CLI; la Web controla un Ruvo o remote "
     "emparejado.",
     "Windows、Linux、macOS では、Zerezi は CI とエディター拡張のためにバージョン付き JSON Lines 契約のヘッドレス CLI を含みます。診断、シンボル、参照、名前変更のプレビューは実際にインストールされた言語サーバーだけを使います。Android と Web はこの CLI を実行せず、Web はペアリングした Ruvo か remote を操作します。"},
    {"LSP quando instalado", "LSP when installed", "LSP cuando está instalado", "インストール時の LSP"},
    {"CLI headless", "headless CLI", "CLI headless", "ヘッドレス CLI"},
    {"Evidências de confiabilidade", "Reliability evidence", "Evidencias de fiabilidad", "信頼性の証拠"},
    {"Relatos e capturas enviados ao suporte são evidência de campo. Se você ativar o compartilhamento em Segurança "
     "e diagnóstico, o Zerezi envia apenas dados operacionais permitidos. A opção nasce desligada e nunca envia "
     "prompt, código, arquivo, caminho, saída de ferramenta, e-mail nem identificador da conversa.",
     "Reports and screenshots sent to support are field evidence. If you turn on sharing in Safety and diagnostics, "
     "Zerezi sends only permitted operational data. The option starts off and never sends prompts, code, files, "
     "paths, tool output, e-mail or the conversation id.",
     "Los reportes y capturas enviados al soporte son evidencia de campo. Si activas el compartir en Seguridad y "
     "diagnóstico, Zerezi envía solo datos operativos permitidos. La opción empieza desactivada y nunca envía "
     "prompt, código, archivo, ruta, salida de herramienta, correo ni identificador de la conversación.",
     "サポートに送られた報告とスクリーンショットは現場の証拠です。セキュリティと診断で共有をオンにすると、Zerezi は許可された運用データだけを送ります。この設定は最初はオフで、プロンプト、コード、ファイル、パス、ツールの出力、メール、会話 ID は決して送りません。"},
    {"consentimento", "consent", "consentimiento", "同意"},
    {"dados mínimos", "minimal data", "datos mínimos", "最小限のデータ"},
    {"sem conteúdo", "no content", "sin contenido", "内容なし"},
    {"Transparência da versão", "Version transparency", "Transparencia de la versión", "バージョンの透明性"},
    {"A versão mostrada no topo identifica o pacote instalado. Android, Windows e Linux são publicados pelo gate "
     "obrigatório; macOS e iOS mantêm a última versão validada quando não há builder Apple disponível.",
     "The version shown at the top identifies the installed package. Android, Windows and Linux are published "
     "through the required gate; macOS and iOS keep the last validated version when no Apple builder is available.",
     "La versión mostrada arriba identifica el paquete instalado. Android, Windows y Linux se publican por el gate "
     "obligatorio; macOS e iOS mantienen la última versión validada cuando no hay builder de Apple disponible.",
     "上部に表示されるバージョンはインストール済みのパッケージを示します。Android、Windows、Linux は必須ゲートで公開され、Apple のビルダーがない場合、macOS と iOS は最後に検証されたバージョンを維持します。"},
    {"versão instalada", "installed version", "versión instalada", "インストール済みバージョン"},
    {"sem falsa promessa", "no false promise", "sin falsas promesas", "誇張なし"},
    {"rollback preservado", "rollback kept", "rollback preservado", "ロールバック維持"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
