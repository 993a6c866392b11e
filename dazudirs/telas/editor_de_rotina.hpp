#pragma once
// The dialog in which the person creates or edits one routine of a
// companion. It only edits: the routine it yields is saved by its caller.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "dazudirs/registros.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// The form's values, read from the routine being edited or the defaults.
struct FormularioDaRotina {
  static constexpr int kMinutosMinimos = 15;
  static constexpr int kMinutosMaximos = 10080; // a week
  static constexpr int kMinutosNaNuvem = 30;
  static constexpr int kTituloMaximo = 80;

  std::string titulo;
  std::string instrucao;
  std::string freq = "diaria"; // intervalo, horaria, diaria, semanal, uma_vez
  int minutos = 120;
  std::string hora = "08:00";
  int dia = 1; // 0 = domingo
  std::string onde = "nuvem";
  bool ativa = true;

  static FormularioDaRotina de(const std::optional<RotinaDaDazudir>& rotina);
  // The cloud runs nothing more often than every 30 minutes.
  void mudarOnde(const std::string& novo);
  // The routine to save; none while the title or the instruction is blank or
  // the hour is not HH:MM (checked for every frequency).
  std::optional<RotinaDaDazudir> salvar(const std::optional<RotinaDaDazudir>& editada, const std::string& aparelhoDaqui,
                                        std::int64_t agoraMicros) const;
};

// 00:00 to 23:59, two digits each, nothing around.
bool horaDaRotinaValida(const std::string& hora);
// The interval choices: the fixed ones and `atual`, once each, ascending.
std::vector<int> minutosDoIntervalo(int atual);
// "A cada {n} h" for whole hours, else "A cada {n} min"; translated.
std::string rotuloDoIntervalo(int minutos);

// "dazudir-rotina"; yields the routine, or none when cancelled or closed.
// `aparelhoDaqui` is this computer's device id, given to routines it runs.
base::Tarefa<std::optional<RotinaDaDazudir>> editarRotina(GtkWidget* origem, std::optional<RotinaDaDazudir> rotina,
                                                          std::string aparelhoDaqui);

} // namespace zerezi
