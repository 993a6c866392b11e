#include "ui/tarefas_longas_textos/tarefas_longas_textos.hpp"

#include <gtk/gtk.h>

namespace zerezi {

VisualDaMissao visualDaMissao(EstadoMissaoLonga, bool) { return {}; }
std::string tituloDaMissao(const MissaoLonga& m) { return m.pedido; }
std::string executorDaMissao(const MissaoLonga& m) { return m.executor; }
std::string duracaoCurtaDaMissao(std::chrono::milliseconds) { return {}; }
std::string custoDaMissao(const MissaoLonga&) { return {}; }
std::string resumoDaMissao(const MissaoLonga&) { return {}; }
bool missaoNoFiltro(const MissaoLonga&, FiltroDeMissoes) { return true; }
std::vector<MissaoLonga> filtrarMissoes(const std::vector<MissaoLonga>& missoes, const std::string&,
                                        FiltroDeMissoes) {
  return missoes;
}
std::vector<AcaoDaMissao> acoesDaMissao(const MissaoLonga&, bool) { return {}; }
const char* rotuloDaAcao(AcaoDaMissao) { return ""; }
const char* iconeDaAcao(AcaoDaMissao) { return ""; }
base::Tarefa<void> agirNaMissao(GtkWidget*, MissaoLonga, AcaoDaMissao) { co_return; }
GtkWidget* iconeDeEstadoDaMissao(const MissaoLonga&, int tamanho) {
  GtkWidget* icone = gtk_image_new_from_icon_name("media-playback-pause-symbolic", GTK_ICON_SIZE_MENU);
  gtk_image_set_pixel_size(GTK_IMAGE(icone), tamanho);
  return icone;
}

} // namespace zerezi
