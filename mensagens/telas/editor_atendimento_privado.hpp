#pragma once
// What the desk editor's files share: its state and its field builders.
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "mensagens/telas/editor_atendimento.hpp"

namespace zerezi::editor_atendimento_detalhe {

using editor_atendimento::Json;

// One check of the form: the message of what is wrong, none when right.
struct Validador {
  bool vivo = true;
  GtkWidget* erro = nullptr; // the label under the field
  std::function<std::optional<std::string>()> conferir;
};

struct OpcoesDoTexto {
  std::string ajuda;
  int limite = 120;
  int linhas = 1;
  bool obrigatorio = true;
};

struct Editor {
  EditorAtendimento e;
  Json dados;
  bool horarioComercial = false;
  std::function<void(std::optional<ValorJson>)> aoFechar;
  bool fechado = false;
  std::vector<std::shared_ptr<Validador>> validadores;

  GtkWidget* raiz = nullptr;
  GtkWidget* lugarDaCor = nullptr;
  GtkWidget* chipsDeCor = nullptr;
  GtkWidget* acoes = nullptr;   // the macro's action list
  GtkWidget* horarios = nullptr; // the days' intervals
  GtkWidget* equipes = nullptr;

  bool config() const { return e.tipo == "config"; }
  std::string a(std::string_view texto) const;
};
using Dono = std::shared_ptr<Editor>;

// A muted label under a field, hidden until a check fails.
GtkWidget* rotuloDeErro();
GtkWidget* titulo(const std::string& texto);
// Registers a check that lives as long as `campo`.
void validar(Editor& ed, GtkWidget* campo, GtkWidget* erro, std::function<std::optional<std::string>()> conferir);

GtkWidget* _texto(const Dono& ed, const std::string& rotulo, const std::string& campo, OpcoesDoTexto opcoes,
                  const std::string& nome);
GtkWidget* _numero(const Dono& ed, const std::string& rotulo, std::int64_t valor,
                   std::function<void(std::int64_t)> aoMudar, std::int64_t maximo, const std::string& nome);
GtkWidget* _hora(const Dono& ed, std::int64_t minutos, std::function<void(std::int64_t)> aoMudar,
                 const std::string& nome);
GtkWidget* _escolha(const Dono& ed, const std::string& rotulo, const std::string& valor,
                    const std::vector<std::pair<std::string, std::string>>& opcoes,
                    std::function<void(const std::string&)> aoMudar, const std::string& nome);
GtkWidget* linhaDeMarcar(const std::string& nome, const std::string& titulo, const std::string& subtitulo,
                         bool marcado, std::function<void(bool)> aoMudar);

GtkWidget* _configuracao(const Dono& ed);

} // namespace zerezi::editor_atendimento_detalhe
