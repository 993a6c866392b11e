#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Programas que a IA usa quando você pede para ela mexer no seu computador. O que estiver faltando aqui, ela vai "
     "saber que falta — em vez de tentar e falhar sem explicar.",
     "Programs the AI uses when you ask it to work on your computer. Whatever is missing here, it will know is "
     "missing — instead of trying and failing without explaining.",
     "Programas que la IA usa cuando le pides que trabaje en tu computadora. Lo que falte aquí, sabrá que falta, en "
     "lugar de intentarlo y fallar sin explicar.",
     "あなたのコンピューターで作業を頼んだときに AI が使うプログラムです。ここで足りないものは、AI も足りないと分かるので、説明なしに試して失敗することはありません。"},
    {"Conferir de novo", "Check again", "Comprobar de nuevo", "もう一度確認"},
    {"Falta 1 programa.", "1 program is missing.", "Falta 1 programa.", "1 つのプログラムがありません。"},
    {"Faltam", "Missing:", "Faltan", "不足:"},
    {"programas.", "programs.", "programas.", "個のプログラム。"},
    {"Copiar comando", "Copy command", "Copiar comando", "コマンドをコピー"},
    {"Comando copiado:", "Command copied:", "Comando copiado:", "コマンドをコピーしました:"},
    {"No terminal, rode:", "In the terminal, run:", "En la terminal, ejecuta:", "ターミナルで実行:"},
    {"Clonar, comparar versões e salvar o que a IA mexeu.", "Clone, compare versions and save what the AI changed.",
     "Clonar, comparar versiones y guardar lo que cambió la IA.", "クローン、バージョン比較、AI が変えた内容の保存。"},
    {"Rodar site, script e a maioria das habilidades (MCP).", "Run sites, scripts and most skills (MCP).",
     "Ejecutar sitios, scripts y la mayoría de las habilidades (MCP).", "サイト、スクリプト、ほとんどのスキル (MCP) の実行。"},
    {"Instalar pacotes e habilidades; vem junto com o Node.", "Install packages and skills; comes with Node.",
     "Instalar paquetes y habilidades; viene con Node.", "パッケージとスキルのインストール。Node に同梱されています。"},
    {"Rodar script de dados, automação e boa parte dos exemplos.", "Run data scripts, automation and most examples.",
     "Ejecutar scripts de datos, automatización y buena parte de los ejemplos.",
     "データスクリプト、自動化、多くのサンプルの実行。"},
    {"Subir banco, serviço e ambiente isolado.", "Start databases, services and isolated environments.",
     "Levantar bases de datos, servicios y entornos aislados.", "データベース、サービス、隔離環境の起動。"},
    {"Abrir PR e mexer no GitHub sem sair do terminal.", "Open PRs and work on GitHub without leaving the terminal.",
     "Abrir PR y trabajar en GitHub sin salir de la terminal.", "ターミナルから出ずに PR を開き GitHub を操作。"},
    {"Servidores de linguagem", "Language servers", "Servidores de lenguaje", "言語サーバー"},
    {"Há um servidor de linguagem instalado para cada linguagem conhecida.",
     "There is a language server installed for every known language.",
     "Hay un servidor de lenguaje instalado para cada lenguaje conocido.",
     "既知のすべての言語に言語サーバーがインストールされています。"},
    {"Sem eles, a IA lê o código dessas linguagens só como texto: sem diagnósticos, definições, referências nem "
     "renomeação segura.",
     "Without them, the AI reads code in these languages only as text: no diagnostics, definitions, references or "
     "safe renaming.",
     "Sin ellos, la IA lee el código de esos lenguajes solo como texto: sin diagnósticos, definiciones, referencias "
     "ni cambio de nombre seguro.",
     "これがないと、AI はこれらの言語のコードを単なるテキストとして読むだけで、診断、定義、参照、安全な名前変更はできません。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
