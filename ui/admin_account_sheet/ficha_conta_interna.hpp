#pragma once
// The sheet's pieces: the operations its state hands the views, the views
// of its header and tabs, and the building blocks they share.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

typedef struct _GtkWidget GtkWidget;

namespace zerezi::ficha_conta {

using nlohmann::json;

// What the views may start; each runs its own dialogs, sends the change,
// reads the record again and redraws the sheet.
struct Operacoes {
  std::function<void()> aoFechar;
  std::function<void()> presentearRedefinicoes;
  std::function<void()> alternarUsoLivre;
  std::function<void()> alternarCobranca;
  std::function<void()> creditar;
  std::function<void()> alternarCoder;
  std::function<void()> mandarAviso;
  std::function<void()> trocarSenha;
  std::function<void()> mandarLinkDeTroca;
  std::function<void()> alternarRotulo;
  std::function<void()> alternarSuspensao;
  std::function<void(std::string acao, std::string rotulo)> rotuloEcossistema;
};

// ---- views over the record (all rebuilt whole from it) ----
GtkWidget* cabecalho(const json& conta, const Operacoes& op);
GtkWidget* abaResumo(const json& conta);
GtkWidget* abaUso(const json& conta);
GtkWidget* abaPlanoEAcesso(const json& conta);
GtkWidget* abaAcoes(const json& conta, const Operacoes& op);
GtkWidget* fichaCompacta(const json& conta, const Operacoes& op);
// The compact form's group tags: the groups other than the free one, or
// the free one alone when it is all a limited account has.
std::vector<std::string> gruposParaMostrar(const json& conta);
// The compact form's height in a window this high.
int alturaCompacta(int alturaDaJanela);

// ---- building blocks ----
enum class Destaque { nenhum, destaque, perigo };
// A pill of an optional icon and a text ("ficha-badge").
GtkWidget* badge(const std::string& texto, const char* icone, Destaque tipo);
// A card with a titled head and its children between dividers.
GtkWidget* secao(const char* nome, const std::string& titulo, const char* icone, std::vector<GtkWidget*> filhos,
                 bool perigo = false);
// A label and its value; `nome` names the value ("<nome>") for tests and readers.
GtkWidget* linhaInfo(const std::string& rotulo, const std::string& valor, bool selecionavel = false,
                     const std::string& nome = {});
struct Metrica {
  const char* icone;
  std::string valor;
  std::string rotulo;
};
// Tiles four to a line from 700 px, two from 390, else one.
GtkWidget* gradeMetricas(const char* nome, std::vector<Metrica> metricas);
// A quota meter: "<usado> / <limite>" over a bar, or "Sem limite" over a moving one.
GtkWidget* indicadorUso(const char* nome, const std::string& rotulo, std::int64_t usado, std::int64_t limite);
// Tokens per day as columns, one per entry of the series.
GtkWidget* graficoTokens(const std::vector<json>& serie);
GtkWidget* barraModelo(const std::string& modelo, std::int64_t valor, std::int64_t maximo);
// A tab body's heading: title and the muted line under it.
GtkWidget* tituloDaAba(const std::string& titulo, const std::string& subtitulo);
// A column of `filhos` that scrolls vertically.
GtkWidget* rolagem(const char* nome, std::vector<GtkWidget*> filhos);
// A vertical gap.
GtkWidget* espaco(int altura);
// An action card: icon, title and description; a click runs `aoTocar`.
GtkWidget* acaoFicha(const char* nome, const char* icone, const std::string& titulo, const std::string& descricao,
                     std::function<void()> aoTocar, bool perigo = false);

} // namespace zerezi::ficha_conta
