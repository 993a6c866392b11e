#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Relatórios programados", "Scheduled reports", "Informes programados", "定期レポート"},
    {"Não consegui carregar os relatórios.", "I couldn't load the reports.", "No pude cargar los informes.",
     "レポートを読み込めませんでした。"},
    {"Não foi possível salvar. Tente novamente.", "Couldn't save. Try again.",
     "No se pudo guardar. Inténtalo de nuevo.", "保存できませんでした。もう一度お試しください。"},
    {"Ligue uma conexão compatível para criar relatórios.", "Turn on a compatible connection to create reports.",
     "Activa una conexión compatible para crear informes.", "レポートを作成するには、対応する接続をオンにしてください。"},
    {"Novo relatório", "New report", "Nuevo informe", "新しいレポート"},
    {"Editar relatório", "Edit report", "Editar informe", "レポートを編集"},
    {"Remover relatório?", "Remove report?", "¿Quitar el informe?", "レポートを削除しますか？"},
    {"Escolher conexão", "Choose connection", "Elegir conexión", "接続を選択"},
    {"O que pedir", "What to ask", "Qué pedir", "依頼内容"},
    {"Quando", "When", "Cuándo", "いつ"},
    {"toda segunda 9h", "every monday at 9", "toda segunda 9h", "毎週月曜9時"},
    {"Agenda não reconhecida.", "Schedule not recognised.", "Horario no reconocido.", "スケジュールを認識できません。"},
    {"Fuso horário (IANA)", "Time zone (IANA)", "Zona horaria (IANA)", "タイムゾーン（IANA）"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
