#pragma once
// One vocabulary for the local AI's state wherever it is shown: the rail's
// badge and hint, the local-AI page's header and its engine panel.
#include <string>

namespace zerezi {

class IaLocal;
enum class EstadoDoMotor;

enum class EstadoVisivel { desligado, carregando, ligado, erro };

// An engine that is off while the local AI is switched on is still loading.
EstadoVisivel estadoVisivel(EstadoDoMotor motor, bool ativo);
EstadoVisivel estadoVisivel(const IaLocal& ia);
// "desligado", "carregando", "ligado", "erro".
const char* nomeDe(EstadoVisivel e);
// Translated.
const char* rotuloDoEstado(EstadoVisivel e);
// A GTK CSS colour: "#16A34A", "#D97706", or a theme colour ("@error_color").
const char* corDoEstado(EstadoVisivel e);
// "OFF", "…", "ON", "!": not translated.
const char* textoDoSeloDoEstado(EstadoVisivel e);
// "{n} tokens/s", one decimal below 10 and none from 10 up, always with a decimal point.
std::string velocidadeLegivel(double tokensPorSegundo);
// The rail button's hint.
std::string dicaDoEstado(const IaLocal& ia);

} // namespace zerezi
