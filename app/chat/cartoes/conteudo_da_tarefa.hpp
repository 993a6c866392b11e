#pragma once
// What a task card shows of a task run: the header's title, summary, icon
// and tone, and the open body's sections and buttons, in order. The card
// draws them; nothing here needs a screen.
#include <cstdint>
#include <string>
#include <vector>

#include "core/memoria_projeto/execucao_visual.hpp"

namespace zerezi {

class AcaoDaIa;
class ExecucaoDaTarefa;

namespace cartoes {

using EhEdicaoDeArquivo = bool (*)(const AcaoDaIa&);

// A colour of the card: a fixed ARGB one or one of the theme's.
struct CorDoCartao {
  enum class Papel { fixa, textoMudo, erro };
  Papel papel = Papel::textoMudo;
  std::uint32_t argb = 0;
  static CorDoCartao fixa(std::uint32_t argb) { return {Papel::fixa, argb}; }
  static CorDoCartao mudo() { return {}; }
  static CorDoCartao erro() { return {Papel::erro, 0}; }
  friend bool operator==(const CorDoCartao&, const CorDoCartao&) = default;
};

inline constexpr std::uint32_t kVerde = 0xFF328465;
inline constexpr std::uint32_t kAmbar = 0xFFB45309;
inline constexpr std::uint32_t kArdosia = 0xFF5872A8;

// Icons are named by role ("check-circle", "shield", ...); the card maps
// them onto the icon theme.
struct SecaoDaTarefa {
  std::string titulo;
  std::vector<LinhaDeTom> linhas;
  std::vector<std::string> icones; // one per line, or empty
  std::vector<CorDoCartao> cores;  // one per line, or empty
  std::vector<std::string> dicas;  // one per line, or empty
  bool recolhida = false;
  std::string identidade; // where its open state is remembered; empty: nowhere
  std::string nome;       // the widget's name, when the section has one

  // Plain texts, each a neutral line with the same icon and colour.
  static SecaoDaTarefa simples(std::string titulo, const std::vector<std::string>& textos, std::string icone,
                               CorDoCartao cor, std::string identidade = {}, bool recolhida = false);
};

// The callbacks the card was given; only those make their buttons.
struct OperacoesDaTarefa {
  bool desfazer = false;
  bool continuar = false;
  bool cancelarRetomada = false;
  bool abrirTarefas = false;
  bool abrirAreaIsolada = false;
};

struct EntradaDoConteudo {
  const ExecucaoDaTarefa* tarefa = nullptr;
  const std::vector<AcaoDaIa>* acoes = nullptr;
  std::string etapaVisual;
  bool conclusaoVista = false;
  bool transmitindo = false;
  std::string identidade; // "<message id>#tarefa"
  OperacoesDaTarefa operacoes;
  bool souAdmin = false;
  EhEdicaoDeArquivo ehEdicao = nullptr;
};

struct VisualDoCabecalho {
  std::string ferramenta;  // the activity icon's tool
  std::string icone;       // a role replacing the tool's icon; empty: none
  std::uint32_t cor = 0;   // 0: the tool's colour
  bool emCurso = false;
  bool falhou = false;
  TomDaLinha tom = TomDaLinha::neutro;
};

struct BotoesDeRetomada {
  bool continuar = false;
  bool cancelar = false; // "Revisar diário" is always there
};

struct ItemDoCorpo {
  enum class Tipo { secao, abrirAreaIsolada, desfazer, retomada };
  Tipo tipo = Tipo::secao;
  SecaoDaTarefa secao;
  BotoesDeRetomada retomada;
};

// Stopped midway: not streaming while the stage still says it runs.
bool paradaNoMeio(const EntradaDoConteudo& e);
std::string tituloVisivel(const EntradaDoConteudo& e);
std::string resumoDaTarefa(const EntradaDoConteudo& e);
VisualDoCabecalho visualDoCabecalho(const EntradaDoConteudo& e);
std::vector<ItemDoCorpo> corpoDaTarefa(const EntradaDoConteudo& e);

std::string rotuloEstadoDiario(const std::string& estado);
TomDaLinha tomDoDiario(const std::string& estado);
std::string rotuloDaMudanca(const std::string& linha);
std::string rotuloDaPromocao(const std::string& estado);

// The undo confirmation's text: the files that changed, not all of them.
std::string textoDeDesfazer(const ExecucaoDaTarefa& tarefa);

// One row of the diary dialog.
struct EntradaDoDiario {
  std::string icone; // role
  std::string titulo;
  std::string subtitulo;
};
std::vector<EntradaDoDiario> entradasDoDiario(const ExecucaoDaTarefa& tarefa);

} // namespace cartoes
} // namespace zerezi
