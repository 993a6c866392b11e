#pragma once
// One mission in the central's list, with its menu of actions.
#include <functional>
#include <memory>
#include <vector>

#include "core/missoes/missoes_longas.hpp"
#include "ui/tarefas_longas_textos/tarefas_longas_textos.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi::central_de_missoes {

struct LinhaDeMissao {
  MissaoLonga missao;
  bool controles = true;
  bool largo = false;
  bool destacada = false;
  bool sobre = false;         // the pointer is over the row
  GtkWidget* linha = nullptr; // the list row; none once destroyed
  GtkWidget* lugarDoIcone = nullptr;
  GtkWidget* titulo = nullptr;
  GtkWidget* subtitulo = nullptr;
  GtkWidget* bloco = nullptr;
  GtkWidget* ciclo = nullptr;
  GtkWidget* tempo = nullptr;
  GtkWidget* rapidos = nullptr;
  GtkWidget* mais = nullptr;
  std::optional<EstadoMissaoLonga> estadoDoIcone;
  std::vector<AcaoDaMissao> acoesRapidas;
};

// A GtkListBoxRow named "missao-<id>" that owns the returned state.
std::shared_ptr<LinhaDeMissao> criarLinha(const MissaoLonga& m, bool controles);
// The mission as it stands now, and how the central lays the row out.
void atualizarLinha(LinhaDeMissao& l, const MissaoLonga& m, bool largo, bool destacada);

// The row menu at a point of the toplevel, or under the "Mais" button; a
// bottom sheet instead on a window narrower than 600.
enum class OrigemDoMenu { botao, toque, cliqueSecundario };
void abrirMenu(const std::shared_ptr<LinhaDeMissao>& l, OrigemDoMenu origem, double x = 0, double y = 0);

} // namespace zerezi::central_de_missoes
