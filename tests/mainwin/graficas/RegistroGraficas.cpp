#include "RegistroGraficas.h"

#include "analysis/forms/EstNorm.h"
#include "analysis/forms/HabilCol.h"
#include "analysis/forms/Histo.h"
#include "analysis/forms/HistoCol.h"
#include "analysis/forms/HistoCon.h"
#include "analysis/forms/Pareto.h"
#include "analysis/forms/Regre.h"
#include "analysis/forms/RegreCol.h"
#include "analysis/forms/WBoxCol.h"
#include "charts/forms/ArcoIris.h"
#include "charts/forms/EWMA.h"
#include "charts/forms/Gr3D.h"
#include "charts/forms/GrAtr.h"
#include "charts/forms/GrVar.h"
#include "charts/forms/GrVarCol.h"
#include "charts/forms/Group.h"
#include "charts/forms/MinMax.h"
#include "mainwin/Imagen.h"

namespace vt::test {

void RegistraVentanasPrograma()
{
    RegistraGrVar();
    RegistraGrVarCol();
    RegistraGr3D();
    RegistraEWMA();
    RegistraArcoIris();
    RegistraGroup();
    RegistraGrAtr();
    RegistraMinMax();
    RegistraHisto();
    RegistraEstNorm();
    RegistraHistoCol();
    RegistraHistoCon();
    RegistraWBoxCol();
    RegistraHabilCol();
    RegistraImagen();
    Pareto::Registra();
    RegistraRegre();
    RegistraRegreCol();
}

} // namespace vt::test
