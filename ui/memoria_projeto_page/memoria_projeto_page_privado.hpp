#pragma once
// Inside the project memory page: its state, shared with the actions that
// outlive a wait, and the sections each tab draws.
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/memoria_projeto_page/memoria_projeto_page.hpp"

namespace zerezi::memoria_page {

using AcaoDaPagina = std::function<base::Tarefa<void>(IdentidadeMemoriaProjeto, int geracao)>;

struct PaginaMemoriaProjeto : std::enable_shared_from_this<PaginaMemoriaProjeto> {
  EntradasMemoriaProjetoPage entradas;
  DadosPainelMemoriaProjeto dados;
  std::optional<PropostaPainelMemoriaProjeto> proposta;
  bool editando = false;
  bool ocupado = false;
  std::optional<bool> automaticaSobreposta;
  std::optional<bool> checkpointsSobreposto;
  int aba = 0;
  int geracao = 0;
  std::optional<std::string> erro;
  // Bumped by every change that redraws the tab's content.
  int versao = 0;
  int versaoMontada = -1;

  GtkWidget* raiz = nullptr; // null once the page went away
  GtkWidget* lugarDoChip = nullptr;
  GtkWidget* recarregar = nullptr;
  GtkWidget* abas[4] = {};
  GtkWidget* progresso = nullptr;
  GtkWidget* linhaDoAviso = nullptr;
  std::string avisoMostrado;
  GtkWidget* conteudo = nullptr;
  // The entry editor survives redraws of its tab, with what was typed.
  GtkWidget* editor = nullptr;
  GtkWidget* editorTexto = nullptr;
  GtkWidget* editorPrevia = nullptr;
  GtkWidget* chaveAutomatica = nullptr;
  GtkWidget* chaveCheckpoints = nullptr;
  bool mexendo = false;

  bool mostrado() const { return raiz != nullptr; }
  bool podeGravar() const { return entradas.podeEscrever && dados.carregado; }
  bool valida(const IdentidadeMemoriaProjeto& id, int g) const;
  std::string textoDoEditor() const;
  void limparEditor();

  void executar(AcaoDaPagina acao);
  void confirmar(CheckpointPainelMemoriaProjeto c, bool juntar);
  base::Tarefa<void> recarregarPainel(IdentidadeMemoriaProjeto id, int g);
  base::Tarefa<void> previa(IdentidadeMemoriaProjeto id, int g, std::string texto);
  base::Tarefa<void> aceitar(IdentidadeMemoriaProjeto id, int g, PropostaPainelMemoriaProjeto p);
  base::Tarefa<void> rejeitarProposta(IdentidadeMemoriaProjeto id, int g);
  base::Tarefa<void> definir(IdentidadeMemoriaProjeto id, int g, bool checkpoints, bool valor);
  base::Tarefa<void> voltarOuJuntar(IdentidadeMemoriaProjeto id, int g,
                                    std::function<base::Tarefa<void>(CheckpointPainelMemoriaProjeto)> cb,
                                    CheckpointPainelMemoriaProjeto c);

  void atualizar(EntradasMemoriaProjetoPage novas);
  void pintar();
  void parar();
};

// secoes_memoria_projeto_page.cpp: the tab's content into `p.conteudo`.
void montarConteudo(PaginaMemoriaProjeto& p);
// A control that an action in progress disables; `habilitado` is what it
// would be otherwise.
void marcarControle(GtkWidget* w, bool habilitado);
void habilitarControles(GtkWidget* raiz, bool ocupado);

} // namespace zerezi::memoria_page
