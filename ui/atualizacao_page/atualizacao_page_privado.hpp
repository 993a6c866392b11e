#pragma once
// The update page's own state, shared by its top part and its history.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/desktop/updater.hpp"
#include "ui/atualizacao_page/atualizacao_page.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi::atualizacao_page {

struct Estado {
  OpcoesDaAtualizacaoPage opcoes;
  FonteDoHistorico fonte;
  bool aberta = true;
  int pagina = 1;
  bool carregando = true;
  std::optional<PaginaHistoricoAtualizacoes> paginaCarregada;
  std::optional<std::string> erroDoHistorico;
  // Rows opened by the person, kept while the list is drawn again.
  std::map<std::string, bool> abertos;
  int geracao = 0;

  GtkWidget* raiz = nullptr;
  GtkWidget* topo = nullptr;
  GtkWidget* historico = nullptr;
  GtkWidget* barra = nullptr;
  std::function<void()> pararDeOuvir;
  unsigned refazer = 0;
  unsigned pulso = 0;
};

// The history section drawn again from the state.
void montarHistorico(const std::shared_ptr<Estado>& e);
void carregarHistorico(const std::shared_ptr<Estado>& e, int n);

// Opens the detailed notes in the frame's panel.
void abrirDetalhesAtualizacao(const std::vector<SecaoDetalhesLancamento>& secoes, const std::string& notas,
                              const std::string& versao, const std::optional<std::string>& complemento);

// Small shared pieces.
GtkWidget* rotulo(const char* nome, const std::string& texto, const char* classe = nullptr);
GtkWidget* cartao(const char* nome, const char* classe);
GtkWidget* titulo(const char* nome, const std::string& texto);

} // namespace zerezi::atualizacao_page
